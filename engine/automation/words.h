// words.h - reading the words of the command line and of script lines: whole
// and real numbers that must fill the word exactly, and splitting a line.
//
// A script line is split at blanks (spaces, tabs). A word that starts with
// '"' runs to the next '"' and may hold blanks and '#'; the quotes are not
// part of it, and the closing one must end the word. A word that starts with
// '#' (outside quotes) begins a comment, which runs to the end of the line;
// a '#' inside a word is text ("a#b" is one word).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {

// Whether a number may carry a sign: a count, a seed or a time does not
// ("frames -0", "seed +1" are refused), a coordinate or a value does.
enum class Sign { Allowed, Refused };

// The whole word as a decimal integer: digits, after one '-' or '+' when a
// sign is allowed; false for anything else (empty, blanks, trailing text, out
// of range).
bool ParseInt64(const std::string& word, int64_t* out, Sign sign = Sign::Allowed);
// The whole word as a decimal real number: digits with an optional '.' part
// and exponent, after one sign when allowed; false for anything else (hex,
// "inf", "nan", blanks, out of range).
bool ParseDouble(const std::string& word, double* out, Sign sign = Sign::Allowed);
// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsUtf8(const std::string& text);

// The words of a script line, quotes taken off and the comment left out;
// false with a message for a quote without its closing one, or a closing
// quote followed by more of the same word.
bool SplitScriptWords(const std::string& line, std::vector<std::string>* words, std::string* error);
// The text of a script line from its word number `first` (from 0) up to the
// comment, as written (quotes kept), without the blanks around it; empty
// when the line has no such word or cannot be split.
std::string TextFromWord(const std::string& line, size_t first);

// The blank-separated words of a line, quotes and '#' taken as text.
std::vector<std::string> SplitAtBlanks(const std::string& line);
// The text after the first blank-separated word, without the blanks around
// it (inner blanks kept); empty when there is none.
std::string RestAfterFirstWord(const std::string& line);

}  // namespace bf
