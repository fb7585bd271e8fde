// label.cpp - TTF/OTF labels: UTF-8 decoding, line breaking, alignment,
// letter sprites and drawing from the shared glyph atlas.
#include "engine/text/label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/text/font_atlas.h"

namespace bf {

namespace {

// Glyphs are rasterised at fontSize x this many pixels per point.
float g_renderScale = 1.0f;
// Tolerance when checking whether a line still fits its box.
constexpr float kFitEpsilon = 0.01f;
constexpr char32_t kReplacementChar = 0xFFFD;

// ---------------------------------------------------------------------------
// UTF-8 and character classes
// ---------------------------------------------------------------------------

// Decodes UTF-8; every malformed byte becomes U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        bool ok = i + size_t(extra) < n;  // false when the string ends inside the sequence
        for (int k = 1; ok && k <= extra; ++k) {
            if ((p[i + size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static const char32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMinForLength[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

bool isLineBreak(char32_t c) { return c == '\n'; }
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0; }
bool hasNoAdvance(char32_t c) { return c == '\n' || c == '\r'; }

// Characters of East Asian scripts, between which a line may break (within
// the rules below).
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
        (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Line breaking follows the usual Japanese rules (kinsoku shori): some
// characters may not begin a line, some may not end one, and a number is not
// split. Where a line holds no allowed place at all (a word longer than the
// line), it breaks where it is full anyway.

// Characters that stay with what precedes them: closing brackets and quotes,
// punctuation, the prolonged sound mark, iteration marks and small kana,
// full-width, half-width and ASCII.
bool mustNotStartLine(char32_t c) {
    static const char32_t kList[] = {
        U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー', U'…',  U'‥',  U'々', U'ゝ', U'ゞ',
        U'ヽ', U'ヾ', U'～', U'」', U'』', U'）', U'］', U'｝', U'】', U'〕', U'〉', U'》', U'〙', U'〗', U'”',
        U'’',  U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ゕ', U'ゖ', U'ァ', U'ィ',
        U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ', U'ㇰ', U'ㇱ', U'ㇲ', U'ㇳ', U'ㇴ',
        U'ㇵ', U'ㇶ', U'ㇷ', U'ㇸ', U'ㇹ', U'ㇺ', U'ㇻ', U'ㇼ', U'ㇽ', U'ㇾ', U'ㇿ', U'｡',  U'､',  U'｣',  U'･',
        U'ｰ',  U'ｧ',  U'ｨ',  U'ｩ',  U'ｪ',  U'ｫ',  U'ｬ',  U'ｭ',  U'ｮ',  U'ｯ',  U'ﾞ',  U'ﾟ',  U',',  U'.',  U'!',
        U'?',  U':',  U';',  U')',  U']',  U'}',  U'〜', U'♪',  U'‼',  U'⁉'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Characters that stay with what follows them: opening brackets and quotes,
// and currency signs.
bool mustNotEndLine(char32_t c) {
    static const char32_t kList[] = {U'「', U'『', U'（', U'［', U'｛', U'【', U'〔', U'〈', U'《',
                                     U'〘', U'〖', U'“',  U'‘',  U'｢',  U'(',  U'[',  U'{',  U'￥',
                                     U'¥',  U'$',  U'＄', U'￡', U'£',  U'€',  U'＃', U'#'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }
// Thousands and decimal separators inside a number.
bool isNumberSeparator(char32_t c) { return c == U',' || c == U'.' || c == U'，' || c == U'．'; }

// True when characters i-1 and i are parts of one number (digits and the
// separators between them, as in 1,500,000 or １，５００).
bool insideNumber(const std::vector<char32_t>& cps, size_t i) {
    const char32_t prev = cps[i - 1], cur = cps[i];
    if (isDigit(prev) && isDigit(cur)) return true;
    if (isDigit(prev) && isNumberSeparator(cur)) return i + 1 < cps.size() && isDigit(cps[i + 1]);
    if (isNumberSeparator(prev) && isDigit(cur)) return i >= 2 && isDigit(cps[i - 2]);
    return false;
}

// True when a wrapped line may end just before character i (i > 0).
bool canBreakBefore(const std::vector<char32_t>& cps, size_t i) {
    const char32_t prev = cps[i - 1], cur = cps[i];
    if (isSpace(cur)) return false;  // spaces hang at the end of the line
    if (mustNotStartLine(cur) || mustNotEndLine(prev) || insideNumber(cps, i)) return false;
    if (isSpace(prev)) return true;
    return isWide(prev) || isWide(cur);
}

// ---------------------------------------------------------------------------
// Line breaking
// ---------------------------------------------------------------------------
//
// Each paragraph (the text between two of the author's line breaks) is first
// filled greedily, which gives the fewest lines it can take. A paragraph of
// Japanese that needs more than one line is then broken again into that many
// lines, choosing among the allowed places the one a reader expects: after
// punctuation first, then between two phrases (where a particle or an ending
// in hiragana meets the next word), and only then between any two letters,
// with evenly filled lines as the tie-break. So 「お休みの間に、ヤクザの方が
// 来られましたので」 breaks after 、 and not inside 来られました.

struct LineSpan {
    size_t start = 0, end = 0;  // [start, end) without the line break
    float width = 0;            // trailing spaces not counted
};

bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
bool isKatakana(char32_t c) { return (c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9D); }
bool isKanji(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == U'々'; }

// Punctuation after which a line ends best.
bool endsClause(char32_t c) {
    static const char32_t kList[] = {U'、', U'。', U'，', U'．', U'！', U'？', U'!',  U'?',  U'…', U'‥', U'」',
                                     U'』', U'）', U'】', U'〕', U'》', U'♪',  U'〜', U'～', U'‼', U'⁉', U'・'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Particles that close a phrase after a noun.
bool isCaseParticle(char32_t c) {
    return c == U'が' || c == U'を' || c == U'は' || c == U'に' || c == U'へ' || c == U'と' || c == U'も' || c == U'の';
}

// Kana that end a sentence (です, ますか, ぞ, よ, ね, なの, ないで, ましょう ...).
bool isSentenceEnding(char32_t c) {
    return c == U'す' || c == U'ぞ' || c == U'よ' || c == U'ね' || c == U'わ' || c == U'さ' || c == U'か' ||
        c == U'て' || c == U'な' || c == U'の' || c == U'で' || c == U'う';
}

// How much a reader minds a line ending just before character i (an
// allowed place): 0 after punctuation or a space, more between two
// phrases, most inside a word.
constexpr float kBreakAfterClause = 0;
constexpr float kBreakBetweenPhrases = 40;
constexpr float kBreakInsideWord = 100;
// Splitting a katakana word, a kanji from its kana ending (納|めて) or two
// kanji of one word is worse still.
constexpr float kBreakSplittingWord = 150;
// A paragraph may take one line more than it must, where the box has room
// for it, when that spares the reader a bad break.
constexpr float kExtraLine = 60;
// Weight of a line's empty room (squared share of the width) in the choice.
constexpr float kRaggedWeight = 100;

float breakCost(const std::vector<char32_t>& cps, size_t i) {
    const char32_t prev = cps[i - 1], cur = cps[i];
    if (isSpace(prev) || endsClause(prev)) return kBreakAfterClause;
    // A phrase ends in hiragana (a particle, an inflection) and the next
    // begins with a word: kanji, katakana, a number, a bracket or a sign.
    // The honorific お / ご belongs to the word after it.
    const bool wordStarts =
        isKanji(cur) || isKatakana(cur) || isDigit(cur) || mustNotEndLine(cur) || (cur < 0x80 && !isSpace(cur));
    if (isHiragana(prev) && prev != U'お' && prev != U'ご' && wordStarts) return kBreakBetweenPhrases;
    // A particle after a noun ends a phrase before a word in hiragana too
    // (方々が／いらっしゃって, 適度に／だらしない); で is left out, being
    // also the start of です.
    if (i >= 2 && isHiragana(cur) && isCaseParticle(prev)) {
        const char32_t before = cps[i - 2];
        if (prev == U'を' || isKanji(before) || isKatakana(before) || before == U'ん') return kBreakBetweenPhrases;
    }
    if ((isKanji(prev) || isKatakana(prev)) && mustNotEndLine(cur)) return kBreakBetweenPhrases;
    if ((isKatakana(prev) && isKatakana(cur)) || (isKanji(prev) && (isHiragana(cur) || isKanji(cur))))
        return kBreakSplittingWord;
    // A sentence's last kana cut off before its punctuation (…なんで／す・・,
    // …もらう／ぞ。).
    if (isSentenceEnding(cur) && i + 1 < cps.size() && endsClause(cps[i + 1])) return kBreakSplittingWord;
    return kBreakInsideWord;
}

// Width of [start, end) without trailing spaces and line breaks.
float spanWidth(const std::vector<char32_t>& cps, const std::vector<float>& advance, size_t start, size_t end) {
    while (end > start && (isSpace(cps[end - 1]) || hasNoAdvance(cps[end - 1]))) --end;
    float w = 0;
    for (size_t i = start; i < end; ++i) w += advance[i];
    return w;
}

// Fills [start, end) greedily into `out`; false when a line had to be cut
// where no break is allowed (a word longer than the line).
bool fillGreedily(const std::vector<char32_t>& cps, const std::vector<float>& advance, size_t start, size_t end,
                  float wrapWidth, std::vector<LineSpan>* out) {
    bool clean = true;
    LineSpan cur;
    cur.start = start;
    float pen = 0;
    size_t breakAt = 0;  // last break opportunity on the current line (0 = none)
    for (size_t i = start; i < end; ++i) {
        const char32_t c = cps[i];
        if (i > cur.start && canBreakBefore(cps, i)) breakAt = i;
        while (wrapWidth > 0 && !isSpace(c) && i > cur.start && pen + advance[i] > wrapWidth + kFitEpsilon) {
            const size_t cut = breakAt > cur.start ? breakAt : i;
            if (cut == i && breakAt <= cur.start) clean = false;
            cur.end = cut;
            cur.width = spanWidth(cps, advance, cur.start, cut);
            out->push_back(cur);
            cur = LineSpan();
            cur.start = cut;
            pen = 0;
            breakAt = 0;
            for (size_t j = cut; j < i; ++j) pen += advance[j];
            for (size_t j = cut + 1; j <= i; ++j)
                if (canBreakBefore(cps, j)) breakAt = j;
        }
        pen += advance[i];
    }
    cur.end = end;
    cur.width = spanWidth(cps, advance, cur.start, end);
    out->push_back(cur);
    return clean;
}

// Breaks [start, end) into exactly `count` lines at allowed places, at the
// least cost (see breakCost), and returns that cost; kNoBreaking when no
// such breaking fits.
constexpr float kNoBreaking = 1e30f;
float breakAsReaderExpects(const std::vector<char32_t>& cps, const std::vector<float>& advance, size_t start,
                           size_t end, float wrapWidth, size_t count, std::vector<LineSpan>* out) {
    // Places a line may start at: the paragraph's start and every allowed break.
    std::vector<size_t> at{start};
    for (size_t i = start + 1; i < end; ++i)
        if (canBreakBefore(cps, i)) at.push_back(i);
    const size_t m = at.size();
    constexpr float kNone = kNoBreaking;
    // best[k][j]: least cost of k lines covering [start, at[j]); from[k][j] the line's start index.
    std::vector<std::vector<float>> best(count, std::vector<float>(m, kNone));
    std::vector<std::vector<size_t>> from(count, std::vector<size_t>(m, 0));
    best[0][0] = 0;
    for (size_t k = 1; k < count; ++k)
        for (size_t j = 1; j < m; ++j)
            for (size_t a = j; a-- > 0;) {
                const float w = spanWidth(cps, advance, at[a], at[j]);
                if (w > wrapWidth + kFitEpsilon) break;  // earlier starts are wider still
                if (best[k - 1][a] >= kNone) continue;
                const float room = (wrapWidth - w) / wrapWidth;
                const float cost = best[k - 1][a] + breakCost(cps, at[j]) + kRaggedWeight * room * room;
                if (cost < best[k][j]) {
                    best[k][j] = cost;
                    from[k][j] = a;
                }
            }
    // The last line runs from a break to the paragraph's end.
    float bestTotal = kNone;
    size_t lastStart = 0;
    for (size_t j = 1; j < m; ++j) {
        if (best[count - 1][j] >= kNone) continue;
        if (spanWidth(cps, advance, at[j], end) > wrapWidth + kFitEpsilon) continue;
        if (best[count - 1][j] < bestTotal) {
            bestTotal = best[count - 1][j];
            lastStart = j;
        }
    }
    if (bestTotal >= kNone) return kNoBreaking;
    std::vector<size_t> starts(count);
    starts[count - 1] = lastStart;
    for (size_t k = count - 1; k > 0; --k) starts[k - 1] = from[k][starts[k]];
    for (size_t k = 0; k < count; ++k) {
        LineSpan l;
        l.start = at[starts[k]];
        l.end = k + 1 < count ? at[starts[k + 1]] : end;
        l.width = spanWidth(cps, advance, l.start, l.end);
        out->push_back(l);
    }
    return bestTotal;
}

// The lines of the whole text: the author's line breaks, then wrapping at
// `wrapWidth` (0 = none) within each paragraph; `maxLines` (0 = no box) is
// how many lines the box holds, room a paragraph may use for a better break.
std::vector<LineSpan> breakLines(const std::vector<char32_t>& cps, const std::vector<float>& advance, float wrapWidth,
                                 size_t maxLines) {
    std::vector<LineSpan> lines;
    const size_t n = cps.size();
    if (n == 0) return lines;
    // Each paragraph filled greedily: the fewest lines.
    std::vector<std::pair<size_t, size_t>> paragraphs;
    for (size_t start = 0;;) {
        size_t end = start;
        while (end < n && !isLineBreak(cps[end])) ++end;
        paragraphs.emplace_back(start, end);
        if (end >= n) break;
        start = end + 1;
    }
    std::vector<std::vector<LineSpan>> greedy(paragraphs.size());
    std::vector<bool> clean(paragraphs.size());
    size_t fewest = 0;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        clean[p] = fillGreedily(cps, advance, paragraphs[p].first, paragraphs[p].second, wrapWidth, &greedy[p]);
        fewest += greedy[p].size();
    }
    size_t spare = maxLines > fewest ? maxLines - fewest : 0;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        const size_t start = paragraphs[p].first, end = paragraphs[p].second;
        const size_t count = greedy[p].size();
        const bool japanese = std::any_of(cps.begin() + long(start), cps.begin() + long(end), isWide);
        if (count < 2 || !clean[p] || !japanese) {
            lines.insert(lines.end(), greedy[p].begin(), greedy[p].end());
            continue;
        }
        std::vector<LineSpan> chosen, longer;
        float cost = breakAsReaderExpects(cps, advance, start, end, wrapWidth, count, &chosen);
        if (spare > 0) {
            const float longerCost = breakAsReaderExpects(cps, advance, start, end, wrapWidth, count + 1, &longer);
            if (longerCost + kExtraLine < cost) {
                cost = longerCost;
                chosen.swap(longer);
                --spare;
            }
        }
        if (cost >= kNoBreaking) chosen = greedy[p];
        lines.insert(lines.end(), chosen.begin(), chosen.end());
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------
// LabelLetter: a letter sprite drawn by its label
// ---------------------------------------------------------------------------

// While it is a child of the label that made it, the label draws the letter
// (shadow, outline and fill in separate passes, one batch); taken out of the
// label it draws itself as an ordinary sprite.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create(Label* owner, Texture2D* texture, Rect rectInPixels) {
        auto* letter = new LabelLetter();
        if (!letter->initWithTexture(texture, rectInPixels)) {
            delete letter;
            return nullptr;
        }
        letter->owner_ = owner;
        letter->autorelease();
        return letter;
    }
    void draw(Renderer& renderer, const Affine& transform) override {
        if (owner_ && parent_ == owner_) return;
        Sprite::draw(renderer, transform);
    }
    bool opaqueArea(const Affine& transform, Rect* worldRect) const override {
        if (owner_ && parent_ == owner_) return false;  // the label draws it, in its own passes
        return Sprite::opaqueArea(transform, worldRect);
    }
    Label* owner_ = nullptr;  // not retained; cleared by the label when it lets go
};

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

Label::Label() = default;

Label::~Label() {
    for (LabelLetter* l : letters_) {
        if (!l) continue;
        l->owner_ = nullptr;
        l->release();
    }
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                            TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    codepoints_ = decodeUtf8(text);
    fontFile_ = fontFile;
    fontSize_ = std::max(0.0f, fontSize);
    face_ = font_atlas::faceFor(fontFile);
    dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    initialised_ = true;
    layout();
    return true;
}

void Label::setRenderScale(float scale) { g_renderScale = scale > 0 ? scale : 1.0f; }
float Label::getRenderScale() { return g_renderScale; }

bool Label::addFallbackFont(const std::string& fontFile) {
    font_atlas::Face* face = font_atlas::faceFor(fontFile);
    if (!face) return false;
    font_atlas::addFallback(face);
    return true;
}

void Label::removeFallbackFonts() { font_atlas::clearFallbacks(); }

int Label::pixelSize() const { return std::max(1, int(std::lround(fontSize_ * g_renderScale))); }

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    codepoints_ = decodeUtf8(text);
    dropLetters();
    layout();
}

void Label::setTTF(const std::string& fontFile, float fontSize) {
    if (fontFile == fontFile_ && fontSize == fontSize_) return;
    fontFile_ = fontFile;
    fontSize_ = std::max(0.0f, fontSize);
    face_ = font_atlas::faceFor(fontFile);
    dropLetters();
    layout();
}

void Label::setTextColor(Color4B color) {
    textColor_ = color;
    for (LabelLetter* l : letters_) {
        if (!l) continue;
        l->setColor(Color3B(color.r, color.g, color.b));
        l->updateDisplayedColor(displayedColor_);
    }
}

void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    const int w = std::max(0, width);
    if (w != outlineWidth_) {
        outlineWidth_ = w;
        layout();
    }
}

void Label::enableShadow(Color4B color, Size offset, int blur) {
    shadowColor_ = color;
    shadowOffset_ = offset;
    const int b = std::max(0, blur);
    if (!shadowEnabled_ || b != shadowBlur_) {
        shadowEnabled_ = true;
        shadowBlur_ = b;
        layout();
    }
}

void Label::disableOutline() {
    if (outlineWidth_ == 0) return;
    outlineWidth_ = 0;
    layout();
}

void Label::disableShadow() {
    if (!shadowEnabled_) return;
    shadowEnabled_ = false;
    layout();
}

void Label::disableEffect() {
    outlineWidth_ = 0;
    shadowEnabled_ = false;
    layout();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
void Label::setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    layout();
}

void Label::setDimensions(float width, float height) {
    const Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (d == dimensions_) return;
    dimensions_ = d;
    layout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    layout();
}

void Label::setLineHeight(float height) {
    if (height == lineHeight_) return;
    lineHeight_ = height;
    layout();
}

float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    if (!face_) return fontSize_;
    const font_atlas::Metrics m = font_atlas::metrics(face_, pixelSize());
    return (m.ascender - m.descender) / g_renderScale;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

void Label::layout() {
    if (!initialised_) return;
    const size_t n = codepoints_.size();
    const float scale = g_renderScale;
    const int px = pixelSize();

    // Font metrics in points; without a font lines are fontSize tall.
    float ascender = fontSize_, descender = 0;
    if (face_) {
        const font_atlas::Metrics m = font_atlas::metrics(face_, px);
        ascender = m.ascender / scale;
        descender = m.descender / scale;
    }
    const float naturalHeight = ascender - descender;
    const float lineHeight = getLineHeight();

    std::vector<float> advance(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = codepoints_[i];
        if (!face_ || hasNoAdvance(c)) continue;
        advance[i] = font_atlas::advance(face_, px, c == '\t' ? U' ' : c) / scale;
    }

    // --- line breaking ---
    const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    // A box of fixed height holds this many lines (0: no such box).
    const size_t boxLines =
        dimensions_.height > 0 && lineHeight > 0 ? size_t((dimensions_.height + kFitEpsilon) / lineHeight) : 0;
    const std::vector<LineSpan> lines = breakLines(codepoints_, advance, wrapWidth, boxLines);
    numLines_ = int(lines.size());

    // --- box and alignment ---
    float textWidth = 0;
    for (const LineSpan& l : lines) textWidth = std::max(textWidth, l.width);
    const float textHeight = float(lines.size()) * lineHeight;
    const float boxWidth = dimensions_.width > 0 ? dimensions_.width : textWidth;
    const float boxHeight = dimensions_.height > 0 ? dimensions_.height : textHeight;
    float textTop = boxHeight;
    if (vAlign_ == TextVAlignment::Center)
        textTop = boxHeight - (boxHeight - textHeight) * 0.5f;
    else if (vAlign_ == TextVAlignment::Bottom)
        textTop = textHeight;
    // Glyphs sit centred in their line box when the line height differs from the font's.
    const float baselineFromLineTop = (lineHeight - naturalHeight) * 0.5f + ascender;

    // --- glyph placement ---
    auto toImage = [](const font_atlas::Image& a) {
        AtlasImage img;
        if (a.empty()) return img;
        img.page = a.page;
        img.x = a.x;
        img.y = a.y;
        img.w = a.w;
        img.h = a.h;
        img.left = a.left;
        img.top = a.top;
        return img;
    };
    const int outlinePx = int(std::lround(float(outlineWidth_) * scale));
    const int blurPx = int(std::lround(float(shadowBlur_) * scale));
    glyphs_.assign(n, Glyph());
    for (size_t li = 0; li < lines.size(); ++li) {
        const LineSpan& line = lines[li];
        float x = 0;
        if (hAlign_ == TextHAlignment::Center)
            x = (boxWidth - line.width) * 0.5f;
        else if (hAlign_ == TextHAlignment::Right)
            x = boxWidth - line.width;
        const float baseline = textTop - float(li) * lineHeight - baselineFromLineTop;
        const size_t last = std::min(n, line.end + 1);  // the line break belongs to its line
        for (size_t i = line.start; i < last; ++i) {
            Glyph& g = glyphs_[i];
            g.cp = codepoints_[i];
            g.line = int(li);
            g.pen = Vec2(x, baseline);
            if (i < line.end) x += advance[i];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Glyph& g = glyphs_[i];
        if (!face_ || hasNoAdvance(g.cp) || isSpace(g.cp)) continue;
        g.fill = toImage(font_atlas::image(face_, px, g.cp, 0, 0));
        if (g.fill.empty()) continue;
        g.ink = true;
        g.fillRect = Rect(g.pen.x + float(g.fill.left) / scale, g.pen.y + float(g.fill.top - g.fill.h) / scale,
                          float(g.fill.w) / scale, float(g.fill.h) / scale);
        if (outlineWidth_ > 0) g.outline = toImage(font_atlas::image(face_, px, g.cp, outlinePx, 0));
        if (shadowEnabled_)
            g.shadow = toImage(font_atlas::image(face_, px, g.cp, outlineWidth_ > 0 ? outlinePx : 0, blurPx));
    }

    setContentSize(Size(boxWidth, boxHeight));

    // Letters that exist follow their glyph (a new layout keeps their state).
    for (size_t i = 0; i < letters_.size(); ++i) {
        LabelLetter* l = letters_[i];
        if (!l) continue;
        if (i >= n || !glyphs_[i].ink) {
            if (l->getParent() == this) removeChild(l);
            l->owner_ = nullptr;
            l->release();
            letters_[i] = nullptr;
            continue;
        }
        const Glyph& g = glyphs_[i];
        l->setTexture(font_atlas::pageTexture(g.fill.page));
        l->setTextureRect(Rect(float(g.fill.x), float(g.fill.y), float(g.fill.w), float(g.fill.h)));
        l->setContentSize(g.fillRect.size);
        l->setPosition(Vec2(g.fillRect.midX(), g.fillRect.midY()));
    }
    letters_.resize(n, nullptr);
}

void Label::dropLetters() {
    for (LabelLetter*& l : letters_) {
        if (!l) continue;
        if (l->getParent() == this) removeChild(l);
        l->owner_ = nullptr;
        l->release();
        l = nullptr;
    }
    letters_.clear();
}

// ---------------------------------------------------------------------------
// Letters and queries
// ---------------------------------------------------------------------------

Sprite* Label::getLetter(int index) {
    if (index < 0 || index >= int(glyphs_.size())) return nullptr;
    const Glyph& g = glyphs_[size_t(index)];
    if (!g.ink) return nullptr;
    if (letters_.size() < glyphs_.size()) letters_.resize(glyphs_.size(), nullptr);
    LabelLetter*& slot = letters_[size_t(index)];
    if (slot) return slot;
    LabelLetter* letter = LabelLetter::create(this, font_atlas::pageTexture(g.fill.page),
                                              Rect(float(g.fill.x), float(g.fill.y), float(g.fill.w), float(g.fill.h)));
    if (!letter) return nullptr;
    letter->retain();
    slot = letter;
    letter->setContentSize(g.fillRect.size);
    letter->setAnchorPoint(Vec2(0.5f, 0.5f));
    letter->setPosition(Vec2(g.fillRect.midX(), g.fillRect.midY()));
    letter->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
    addChild(letter);
    letter->updateDisplayedOpacity(displayedOpacity_);
    letter->updateDisplayedColor(displayedColor_);
    return letter;
}

Rect Label::getLetterRect(int index) const {
    if (index < 0 || index >= int(glyphs_.size()) || !glyphs_[size_t(index)].ink) return Rect();
    return glyphs_[size_t(index)].fillRect;
}

Vec2 Label::getLetterPenPosition(int index) const {
    if (index < 0 || index >= int(glyphs_.size())) return Vec2();
    return glyphs_[size_t(index)].pen;
}

int Label::getLetterLine(int index) const {
    if (index < 0 || index >= int(glyphs_.size())) return -1;
    return glyphs_[size_t(index)].line;
}

// ---------------------------------------------------------------------------
// Opacity and colour pass to the letters
// ---------------------------------------------------------------------------

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (cascadeOpacity_) return;  // Node already passed it to every child
    for (LabelLetter* l : letters_)
        if (l && l->getParent() == this) l->updateDisplayedOpacity(displayedOpacity_);
}

void Label::updateDisplayedColor(Color3B parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (cascadeColor_) return;
    for (LabelLetter* l : letters_)
        if (l && l->getParent() == this) l->updateDisplayedColor(displayedColor_);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

namespace {

// Vertex colour for premultiplied textures: rgb scaled by alpha.
Color4B premultiply(Color3B rgb, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    return Color4B(uint8_t(rgb.r * alpha / 255), uint8_t(rgb.g * alpha / 255), uint8_t(rgb.b * alpha / 255),
                   uint8_t(alpha));
}

uint8_t mul8(int a, int b) { return uint8_t(a * b / 255); }

}  // namespace

void Label::emitQuad(const Affine& t, const Glyph& g, const AtlasImage& img, Vec2 fillOrigin, Vec2 shift, Color4B color,
                     std::vector<std::vector<Quad>>* perPage) const {
    if (img.empty() || color.a == 0) return;
    const float s = g_renderScale;
    // Place the image relative to the fill bitmap's bottom-left corner.
    const float left = fillOrigin.x + float(img.left - g.fill.left) / s + shift.x;
    const float top = fillOrigin.y + float(g.fill.h) / s + float(img.top - g.fill.top) / s + shift.y;
    const float right = left + float(img.w) / s;
    const float bottom = top - float(img.h) / s;
    const float inv = 1.0f / float(font_atlas::kPageSize);
    const float u0 = float(img.x) * inv, u1 = float(img.x + img.w) * inv;
    const float v0 = float(img.y) * inv, v1 = float(img.y + img.h) * inv;
    auto vertex = [&](float x, float y, float u, float v) {
        Vertex out;
        const Vec2 p = t.apply(Vec2(x, y));
        out.x = p.x;
        out.y = p.y;
        out.r = color.r;
        out.g = color.g;
        out.b = color.b;
        out.a = color.a;
        out.u = u;
        out.v = v;
        return out;
    };
    Quad q;
    q.tl = vertex(left, top, u0, v0);
    q.bl = vertex(left, bottom, u0, v1);
    q.tr = vertex(right, top, u1, v0);
    q.br = vertex(right, bottom, u1, v1);
    if (perPage->size() <= size_t(img.page)) perPage->resize(size_t(img.page) + 1);
    (*perPage)[size_t(img.page)].push_back(q);
}

void Label::draw(Renderer& renderer, const Affine& transform) {
    if (glyphs_.empty() || !face_) return;
    // The quad lists are kept between frames: a steady label allocates nothing.
    std::vector<std::vector<Quad>>& perPage = pageQuads_;
    // Each pass is recorded whole before the next begins: a glyph's fill and
    // its outline can lie on different atlas pages (the page filled up
    // between them), and grouping all passes by page would then draw some
    // fills beneath their outlines. Passes on one page still join into one
    // batch in the renderer.
    enum Pass { kShadow, kOutline, kFill };
    for (int pass = kShadow; pass <= kFill; ++pass) {
        if (pass == kShadow && !shadowEnabled_) continue;
        if (pass == kOutline && outlineWidth_ <= 0) continue;
        for (std::vector<Quad>& page : perPage) page.clear();
        for (size_t i = 0; i < glyphs_.size(); ++i) {
            const Glyph& g = glyphs_[i];
            if (!g.ink) continue;
            LabelLetter* letter = i < letters_.size() ? letters_[i] : nullptr;
            if (letter && letter->getParent() != this) continue;  // drawn where it now lives
            Affine t = transform;
            Vec2 origin = g.fillRect.origin;
            int opacity = displayedOpacity_;
            Color3B fill(mul8(displayedColor_.r, textColor_.r), mul8(displayedColor_.g, textColor_.g),
                         mul8(displayedColor_.b, textColor_.b));
            if (letter) {
                if (!letter->isVisible()) continue;
                t = transform * letter->nodeToParentTransform();
                origin = Vec2(0, 0);
                opacity = letter->getDisplayedOpacity();
                fill = letter->getDisplayedColor();
            }
            if (pass == kShadow) {
                const AtlasImage& img = g.shadow;
                emitQuad(t, g, img, origin, Vec2(shadowOffset_.width, shadowOffset_.height),
                         premultiply(Color3B(shadowColor_.r, shadowColor_.g, shadowColor_.b),
                                     shadowColor_.a * opacity / 255),
                         &perPage);
            } else if (pass == kOutline) {
                emitQuad(t, g, g.outline, origin, Vec2(),
                         premultiply(Color3B(outlineColor_.r, outlineColor_.g, outlineColor_.b),
                                     outlineColor_.a * opacity / 255),
                         &perPage);
            } else {
                emitQuad(t, g, g.fill, origin, Vec2(), premultiply(fill, textColor_.a * opacity / 255), &perPage);
            }
        }
        submitQuads(renderer, perPage);
    }
}

void Label::submitQuads(Renderer& renderer, const std::vector<std::vector<Quad>>& perPage) const {
    for (size_t page = 0; page < perPage.size(); ++page) {
        if (perPage[page].empty()) continue;
        Texture2D* texture = font_atlas::pageTexture(int(page));
        if (!texture) continue;
        const std::vector<Quad>& quads = perPage[page];
        for (size_t start = 0; start < quads.size(); start += size_t(kMaxQuadsPerBatch)) {
            const int count = int(std::min(quads.size() - start, size_t(kMaxQuadsPerBatch)));
            renderer.drawQuads(texture, quads.data() + start, count, BlendFunc::premultiplied());
        }
    }
}

}  // namespace bf
