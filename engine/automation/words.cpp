// words.cpp - numbers and words of the command line and script lines.
#include "engine/automation/words.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace bf {

namespace {

// Turns command text into words and numbers. Tokenize does the quote and comment scanning and
// keeps each word's start offset beside its text: SplitScriptWords hands out the texts, while
// TextFromWord uses the offsets to cut the original line, so quotes survive there. SplitAtBlanks
// and RestAfterFirstWord bypass Tokenize, since to them quotes and '#' are plain text.
constexpr char kQuote = '"';
constexpr char kComment = '#';

// The same three characters are spelled out as " \t\r" in Trimmed and RestAfterFirstWord; keep
// them in step.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One word of a script line: its text without quotes and where it starts.
struct Word {
    std::string text;
    size_t begin = 0;
};

// Splits `line` into words; *end is where the comment starts (the line's
// length without one).
bool Tokenize(const std::string& line, std::vector<Word>* words, size_t* end, std::string* error) {
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && IsBlank(line[i])) ++i;
        // Tested only where a word would start, which is why "a#b" stays whole.
        if (i == n || line[i] == kComment) break;
        Word w;
        w.begin = i;
        if (line[i] == kQuote) {
            // There is no escape: the next quote always closes the word. An empty pair still adds
            // an empty word, so later words keep their numbers.
            const size_t close = line.find(kQuote, i + 1);
            if (close == std::string::npos) {
                *error = "a quoted word has no closing '\"'";
                return false;
            }
            if (close + 1 < n && !IsBlank(line[close + 1])) {
                *error = "a closing '\"' must end its word";
                return false;
            }
            w.text = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && !IsBlank(line[i])) ++i;
            w.text = line.substr(start, i - start);
        }
        words->push_back(std::move(w));
    }
    *end = i;
    return true;
}

// `text` without the blanks at its ends.
std::string Trimmed(const std::string& text) {
    const size_t b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

}  // namespace

bool ParseInt64(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an old error would reject a
    // good number.
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // strtod accepts "inf" and "nan" without an error, hence the finite check.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool SplitScriptWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    std::vector<Word> found;
    size_t end = 0;
    if (!Tokenize(line, &found, &end, error)) return false;
    // Cleared only after a successful split, so on error the caller's list is unchanged.
    words->clear();
    for (Word& w : found) words->push_back(std::move(w.text));
    return true;
}

std::string TextFromWord(const std::string& line, size_t first) {
    std::vector<Word> found;
    size_t end = 0;
    std::string error;
    if (!Tokenize(line, &found, &end, &error) || first >= found.size()) return "";
    // For `tap "a b" c # x` and first = 1, begin is 4 and end is 12, giving `"a b" c` once
    // trimmed.
    return Trimmed(line.substr(found[first].begin, end - found[first].begin));
}

std::vector<std::string> SplitAtBlanks(const std::string& line) {
    std::vector<std::string> w;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        w.push_back(line.substr(start, i - start));
    }
    return w;
}

std::string RestAfterFirstWord(const std::string& line) {
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos) return "";
    i = line.find_first_of(" \t\r", i);
    if (i == std::string::npos) return "";
    return Trimmed(line.substr(i));
}

}  // namespace bf
