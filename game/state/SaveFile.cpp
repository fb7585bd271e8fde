// SaveFile.cpp - writing and reading the portable save text, and the checks
// of its entries against the key table.
#include "state/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "state/GameVersion.h"
#include "state/SaveKeys.h"

using bf::Store;

namespace {

// Turns the whole set of store entries into one portable text and reads such a text back, refusing
// it at the first thing that is wrong. Writing puts a comment, the format line, the game and
// export lines and the entries into one body, then adds a checksum over that body. Reading goes
// from coarse to fine: format and version, presence of the checksum line, checksum, shape of the
// lines, and finally the key table. The caller's vector is filled only after all of these pass, so
// a refused text leaves it as it was. The key table check can also be run alone, on a list of
// entries or on one.
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kHeaderComment =
    "# brassfern save: one whole game. Import it with brassfern --import-save FILE;"
    " a changed line makes the checksum refuse it.";
// Must equal the width Hex32 prints, because the reader tells a whole checksum line from a cut one
// by its length.
constexpr size_t kCrcHexDigits = 8;

// Serves both directions: the writer prints these words and KindFromName compares against them, so
// changing one here makes files already written unreadable.
const char* KindName(Store::Entry::Kind kind) {
    switch (kind) {
        case Store::Entry::Bool:
            return "bool";
        case Store::Entry::Int:
            return "int";
        case Store::Entry::Float:
            return "float";
        case Store::Entry::String:
            return "string";
    }
    return "?";
}

bool KindFromName(const std::string& name, Store::Entry::Kind* kind) {
    for (Store::Entry::Kind k : {Store::Entry::Bool, Store::Entry::Int, Store::Entry::Float, Store::Entry::String}) {
        if (name == KindName(k)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// `text` in double quotes: backslash and quote escaped, control bytes as \xNN.
std::string Quoted(const std::string& text) {
    // Escaping control bytes keeps an entry on one line, which the line-based reader depends on: a
    // newline in the text becomes the four characters \x0a. Bytes from 0x80 up pass unchanged, so
    // UTF-8 text stays readable.
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes are not negative and do not fall into the "< 0x20" branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at line[*at]; *at moves past the closing quote.
bool Unquote(const std::string& line, size_t* at, std::string* out) {
    // Works on a copy of the position: on failure *at keeps its old value, though *out may already
    // be cleared or partly filled.
    size_t i = *at;
    if (i >= line.size() || line[i] != '"') return false;
    out->clear();
    for (++i; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text counts as
        // unterminated.
        if (++i >= line.size()) return false;
        if (line[i] == '"' || line[i] == '\\') {
            *out += line[i];
        } else if (line[i] == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
            *out += char(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool ParseInt64Strict(const std::string& text, int64_t* out) {
    // 20 characters is the longest 64-bit value, -9223372036854775808 with its sign.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    // Checked by hand because strtoll would also accept leading spaces, a "+" and trailing text.
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return false;
    }
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *out = v;
    return true;
}

bool ParseFloatStrict(const std::string& text, float* out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(begin, &end);
    // The end test refuses trailing text such as "1.5x"; isfinite refuses "inf" and "nan", which
    // strtof itself accepts.
    if (end != begin + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::string Hex32(uint32_t v) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", v);
    return hex;
}

SaveFileProblem Problem(SaveFileProblem::Kind kind, std::string message, std::string key = "") {
    SaveFileProblem p;
    p.kind = kind;
    p.message = std::move(message);
    p.key = std::move(key);
    return p;
}

std::string LineAt(size_t index) { return "line " + std::to_string(index + 1) + ": "; }

bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

}  // namespace

// The common CRC-32 (reflected polynomial, start value and final XOR all ones): "123456789" gives
// cbf43926. The 256-entry table is built on the first call and kept.
uint32_t Crc32(const std::string& bytes) {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Shifts one bit out per step and folds in the polynomial when that bit was 1, so that
            // the main loop can handle a whole byte with one lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string WriteSaveText(const std::vector<Store::Entry>& entries, int64_t epochSeconds) {
    std::string body;
    body += std::string(kHeaderComment) + "\n";
    body += "format " + std::string(kSaveFormatName) + " " + std::to_string(kSaveFormatVersion) + "\n";
    body += "game " + std::string(kGameVersion) + "\n";
    const time_t when = time_t(epochSeconds);
    std::tm utc{};
    // UTC, as the "Z" at the end of the stamp states.
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    body += "exported " + std::string(stamp) + "\n";
    for (const Store::Entry& e : entries) {
        const std::string value = e.kind == Store::Entry::String ? Quoted(e.text) : e.text;
        body += "entry " + std::string(KindName(e.kind)) + " " + Quoted(e.key) + " " + value + "\n";
    }
    // The checksum covers the body including its last newline, but not its own line. The reader
    // rebuilds exactly these bytes, so nothing may be added between the two.
    return body + "checksum crc32 " + Hex32(Crc32(body)) + "\n";
}

SaveFileProblem ReadSaveText(const std::string& bytes, std::vector<Store::Entry>* out) {
    using P = SaveFileProblem;
    // The byte order mark is dropped before anything is compared or summed, so an editor that adds
    // one does not spoil the checksum.
    std::string text = StartsWith(bytes, kUtf8Bom) ? bytes.substr(3) : bytes;

    // Lines, without their ends ("\r\n" as well as "\n").
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Dropping "\r" here lets a file converted to "\r\n" still match, since the checksum is
        // taken over lines rejoined with "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    auto isBlankOrComment = [](const std::string& l) { return l.empty() || l[0] == '#'; };

    // 1. The format and its version.
    size_t first = 0;
    while (first < lines.size() && isBlankOrComment(lines[first])) ++first;
    if (first == lines.size()) return Problem(P::NotASave, "the file is empty: it holds no save");
    const std::string formatHead = "format " + std::string(kSaveFormatName) + " ";
    if (!StartsWith(lines[first], formatHead))
        return Problem(P::NotASave, "not a save file of this game: it does not start with \"" + formatHead + "N\"");
    int64_t version = 0;
    if (!ParseInt64Strict(lines[first].substr(formatHead.size()), &version))
        return Problem(P::Malformed, LineAt(first) + "the format version is not a number");
    // Comes before the checksum test, so a file of a different version is reported as such,
    // whatever the rest of it looks like.
    if (version != kSaveFormatVersion)
        return Problem(P::OtherVersion,
                       "format version " + std::to_string(version) + " is not one this game reads (it reads version " +
                           std::to_string(kSaveFormatVersion) + ")");

    // 2. Whole: the last line that is not blank is the checksum.
    size_t last = lines.size();
    while (last > first && lines[last - 1].empty()) --last;
    const std::string checksumHead = "checksum crc32 ";
    // The format line alone cannot pass as the checksum line: with nothing after it, the text here
    // is empty and the file is reported as cut short.
    const std::string checksumLine = last > first + 1 ? lines[last - 1] : "";
    const bool checksumWhole =
        StartsWith(checksumLine, checksumHead) && checksumLine.size() == checksumHead.size() + kCrcHexDigits;
    if (!checksumWhole)
        return Problem(P::CutShort, "the file is cut short: it does not end with its whole checksum line");

    // 3. The checksum over every line before it.
    std::string body;
    for (size_t i = 0; i + 1 < last; ++i) body += lines[i] + "\n";
    const std::string stated = checksumLine.substr(checksumHead.size());
    const std::string actual = Hex32(Crc32(body));
    // Compared as text: Hex32 prints lower-case digits, so the same number in upper case does not
    // match.
    if (stated != actual) {
        return Problem(P::Checksum,
                       "the checksum does not match the content (the file says " + stated + ", the content gives " +
                           actual + "): it was changed or damaged after it was written");
    }

    // 4. Every line's shape.
    std::vector<Store::Entry> entries;
    std::set<std::string> seen;
    bool haveGame = false, haveExported = false;
    for (size_t i = first + 1; i + 1 < last; ++i) {
        const std::string& l = lines[i];
        if (isBlankOrComment(l)) continue;
        // Accepted once, with its content not examined; a second "game" line falls through to the
        // entry test and is refused as malformed. The "exported" line works the same way.
        if (StartsWith(l, "game ") && !haveGame) {
            haveGame = true;
            continue;
        }
        if (StartsWith(l, "exported ") && !haveExported) {
            haveExported = true;
            continue;
        }
        if (!StartsWith(l, "entry "))
            return Problem(P::Malformed, LineAt(i) + "not an entry line (\"entry KIND \\\"KEY\\\" VALUE\")");
        // 6 is the length of "entry ". In the line: entry int "K" 5, the kind ends at 9, the key's
        // quote is at 10, Unquote moves the position to the space at 13, and the value starts at
        // 14.
        const size_t kindEnd = l.find(' ', 6);
        Store::Entry e;
        if (kindEnd == std::string::npos || !KindFromName(l.substr(6, kindEnd - 6), &e.kind))
            return Problem(P::Malformed, LineAt(i) + "the kind is not bool, int, float or string");
        size_t at = kindEnd + 1;
        if (!Unquote(l, &at, &e.key) || at >= l.size() || l[at] != ' ')
            return Problem(P::Malformed, LineAt(i) + "the key is not a quoted text followed by a value");
        std::string value = l.substr(at + 1);
        bool fits = true;
        int64_t number = 0;
        float real = 0;
        switch (e.kind) {
            case Store::Entry::Bool:
                fits = value == "true" || value == "false";
                break;
            case Store::Entry::Int:
                fits = ParseInt64Strict(value, &number);
                break;
            case Store::Entry::Float:
                fits = ParseFloatStrict(value, &real);
                break;
            case Store::Entry::String: {
                size_t v = 0;
                std::string unquoted;
                // The closing quote must be the last character, so text after it makes the entry
                // malformed.
                fits = Unquote(value, &v, &unquoted) && v == value.size();
                value = unquoted;
                break;
            }
        }
        if (!fits)
            return Problem(P::Malformed, LineAt(i) + "the value of \"" + e.key + "\" is not a " + KindName(e.kind),
                           e.key);
        if (!seen.insert(e.key).second)
            return Problem(P::DuplicateKey, LineAt(i) + "the key \"" + e.key + "\" appears twice", e.key);
        // Numbers keep their text as written, while strings are stored unquoted, the form
        // WriteSaveText expects when it quotes them again.
        e.text = value;
        entries.push_back(std::move(e));
    }
    if (!haveGame || !haveExported)
        return Problem(P::Malformed, std::string("the \"") + (haveGame ? "exported" : "game") + "\" line is missing");

    // 5. Every entry against the key table.
    SaveFileProblem problem = CheckSaveEntries(entries);
    if (problem) return problem;
    // The result is in key order, whatever order the file had.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    *out = std::move(entries);
    return problem;
}

// Stops at the first bad entry. The kind is compared before the range, because the range test
// picks its limits by the rule's kind.
SaveFileProblem CheckSaveEntries(const std::vector<Store::Entry>& entries) {
    using P = SaveFileProblem;
    for (const Store::Entry& e : entries) {
        const SaveKeyRule* rule = FindSaveKeyRule(e.key);
        if (!rule) return Problem(P::UnknownKey, "unknown key \"" + e.key + "\": not one this game keeps", e.key);
        if (e.kind != rule->kind) {
            return Problem(P::WrongType,
                           "\"" + e.key + "\" is " + KindName(e.kind) + " here, but the game keeps it as " +
                               KindName(rule->kind) + " (" + rule->meaning + ")",
                           e.key);
        }
        // Stays true for strings, which have no range to check.
        bool inRange = true;
        std::string range;
        if (rule->kind == Store::Entry::Bool) {
            inRange = e.text == "true" || e.text == "false";
            range = "true or false";
        } else if (rule->kind == Store::Entry::Int) {
            int64_t v = 0;
            // The parse comes first, so text that is no 64-bit number also counts as out of range.
            inRange = ParseInt64Strict(e.text, &v) && v >= rule->min && v <= rule->max;
            range = std::to_string(rule->min) + " to " + std::to_string(rule->max);
        } else if (rule->kind == Store::Entry::Float) {
            float v = 0;
            inRange = ParseFloatStrict(e.text, &v) && v >= rule->minReal && v <= rule->maxReal;
            char text[64];
            std::snprintf(text, sizeof text, "%g to %g", double(rule->minReal), double(rule->maxReal));
            range = text;
        }
        if (!inRange) {
            return Problem(P::OutOfRange,
                           "\"" + e.key + "\" is " + e.text + ", outside " + range + " (" + rule->meaning + ")", e.key);
        }
    }
    return SaveFileProblem{};
}

// An unknown key gives an empty text here, whereas CheckSaveEntries reports it as a problem; an
// empty answer therefore does not prove that the key is known.
std::string SaveEntryProblem(const Store::Entry& entry) {
    if (!FindSaveKeyRule(entry.key)) return "";
    return CheckSaveEntries({entry}).message;
}
