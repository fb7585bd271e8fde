// words.h - reading the words of the command line and of script lines: whole
// and real numbers that must fill the word exactly, and splitting a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {

// The whole word as a decimal integer; false for anything else (empty,
// trailing text, out of range).
bool ParseInt64(const std::string& word, int64_t* out);
// The whole word as a finite real number; false for anything else.
bool ParseDouble(const std::string& word, double* out);

// The blank-separated words of a line.
std::vector<std::string> SplitWords(const std::string& line);
// The text after the first word, without the blanks around it (inner blanks
// kept); empty when there is none.
std::string RestAfterFirstWord(const std::string& line);

}  // namespace bf
