// words.cpp - numbers and words of the command line and script lines.
#include "engine/automation/words.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace bf {

namespace {

// Turns text from outside into words, numbers and checked UTF-8, refusing malformed input rather
// than reading part of it. Script lines pass through one tokenizer that knows quotes and comments;
// it records where each word begins, so a caller can have either the unquoted words or the raw
// rest of the line. A second, simpler pair of splitters cuts at blanks alone and gives quotes and
// '#' no meaning. The number parsers check the whole spelling first and leave only the conversion
// and range check to the C library. Nothing is shared between calls.
constexpr char kQuote = '"';
constexpr char kComment = '#';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One word of a script line: its text without quotes and where it starts.
struct Word {
    std::string text;
    // Index in the line of the word's first character, which for a quoted word is the opening
    // quote itself.
    size_t begin = 0;
};

// Splits `line` into words; *end is where the comment starts (the line's
// length without one).
bool Tokenize(const std::string& line, std::vector<Word>* words, size_t* end, std::string* error) {
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && IsBlank(line[i])) ++i;
        // '#' opens a comment only where a word would start: `a#b` is one word, and a '#' inside
        // quotes is plain text.
        if (i == n || line[i] == kComment) break;
        Word w;
        w.begin = i;
        if (line[i] == kQuote) {
            // There is no escape: the next quote closes the word, so a quoted word cannot contain
            // one.
            const size_t close = line.find(kQuote, i + 1);
            if (close == std::string::npos) {
                *error = "a quoted word has no closing '\"'";
                return false;
            }
            if (close + 1 < n && !IsBlank(line[close + 1])) {
                *error = "a closing '\"' must end its word";
                return false;
            }
            // `""` gives an empty word here, which is still pushed and counted.
            w.text = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A quote in mid-word is an ordinary character: `ab"c d"` gives `ab"c` and `d"`.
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

// Where the digits of `s` start: after one sign when one is allowed; npos
// when a sign stands where none is.
size_t SignLength(const std::string& s, Sign sign) {
    if (s.empty() || (s[0] != '-' && s[0] != '+')) return 0;
    return sign == Sign::Allowed ? 1 : std::string::npos;
}

// The end of the run of decimal digits starting at `from`.
size_t DigitRun(const std::string& s, size_t from) {
    while (from < s.size() && s[from] >= '0' && s[from] <= '9') ++from;
    return from;
}

}  // namespace

bool ParseInt64(const std::string& s, int64_t* out, Sign sign) {
    const size_t digits = SignLength(s, sign);
    // The second test refuses an empty string and a lone sign; the third refuses leading blanks,
    // which strtoll would skip.
    if (digits == std::string::npos || digits == s.size() || DigitRun(s, digits) != s.size()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The spelling is already known to be good, so this catches range: 9223372036854775808 sets
    // errno.
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::string& s, double* out, Sign sign) {
    // [sign] digits [. digits] [e [sign] digits], with a digit before or after the point.
    size_t i = SignLength(s, sign);
    if (i == std::string::npos) return false;
    const size_t whole = DigitRun(s, i);
    size_t fraction = whole;
    if (fraction < s.size() && s[fraction] == '.') fraction = DigitRun(s, fraction + 1);
    // Without whole digits, `fraction` must pass the point by at least one digit: "." ends at 1
    // and fails, ".5" ends at 2 and passes, as does "5.".
    if (whole == i && fraction <= whole + 1) return false;
    i = fraction;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < s.size() && (s[exponent] == '-' || s[exponent] == '+')) ++exponent;
        i = DigitRun(s, exponent);
        if (i == exponent) return false;
    }
    if (i != s.size()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        size_t length = 0;
        unsigned lowest = 0, code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, lowest = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, lowest = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, lowest = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 << 6 | 0x29
            // = 0xE9.
            code = code << 6 | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end and
        // surrogates.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool SplitScriptWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    std::vector<Word> found;
    size_t end = 0;
    if (!Tokenize(line, &found, &end, error)) return false;
    // Cleared only after success, so a bad line leaves the caller's words as they were.
    words->clear();
    for (Word& w : found) words->push_back(std::move(w.text));
    return true;
}

std::string TextFromWord(const std::string& line, size_t first) {
    std::vector<Word> found;
    size_t end = 0;
    std::string error;
    if (!Tokenize(line, &found, &end, &error) || first >= found.size()) return "";
    // Cut from the raw line, so quotes and inner spacing stay: `say "a b" c # x` with `first` 1
    // gives `"a b" c`.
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
