// test_texts.cpp - checks the game's written texts against the rules the
// screens rely on: the customer lines (formatted with the amount, coloured by
// letter index, shown in the text window and on the profile page) and the
// story chapters (rolled by the story scene line by line).
#include "state/DebtorTexts.h"
#include "story/StoryTexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --- UTF-8 helpers -----------------------------------------------------------

// One decoded character: its code point and the bytes it took.
struct Utf8Char {
    char32_t codePoint;
    int byteLength;
    size_t byteOffset;
};

// Decodes strict UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); returns false at the first malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<Utf8Char>* out) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
            minimum = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out->push_back({cp, length, i});
        i += length;
    }
    return true;
}

// Display width in half-width units: ASCII and half-width katakana count 1,
// everything else (kana, kanji, full-width signs) counts 2.
int DisplayWidth(const std::string& text) {
    std::vector<Utf8Char> chars;
    if (!DecodeUtf8(text, &chars)) {
        return 1 << 20;
    }
    int width = 0;
    for (const Utf8Char& c : chars) {
        const bool narrow = c.codePoint < 0x80 || (c.codePoint >= 0xFF61 && c.codePoint <= 0xFF9F);
        width += narrow ? 1 : 2;
    }
    return width;
}

int CountOccurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// --- customer texts: fields ---------------------------------------------------

const char* const kYen = "￥";           // U+FFE5, written before every amount
const char* const kAmountSlot = "￥%s";  // where the loan offer puts the amount

// Text window: size-30 text in a box about 500 points wide, 4-5 lines: about
// 70 full-width characters once the amount is filled in.
constexpr int kMaxDialogueWidth = 140;
// The widest amount a request can show (the largest base plus 15 %, rounded).
const char* const kWidestAmount = "3,340,000";
// Profile page: size-28 text, 500 points wide, about 18 characters a line in a
// scrolling panel; keep descriptions to about six lines.
constexpr int kMaxProfileWidth = 200;
// The loan offer formats a request into a buffer of this size.
constexpr size_t kRequestBufferSize = 1024;

enum class Field { Profile, Request0, Request1, Request2, Thanks, Refused, Excuse, Threatened };

struct FieldInfo {
    Field field;
    const char* name;
};

const FieldInfo kAllFields[] = {
    {Field::Profile, "profile"},         {Field::Request0, "requestText[0]"},   {Field::Request1, "requestText[1]"},
    {Field::Request2, "requestText[2]"}, {Field::Thanks, "thanksText"},         {Field::Refused, "refusedText"},
    {Field::Excuse, "excuseText"},       {Field::Threatened, "threatenedText"},
};

const char* FieldOf(const DEBTOR_TEXTS& t, Field f) {
    switch (f) {
        case Field::Profile:
            return t.profile;
        case Field::Request0:
            return t.requestText[0];
        case Field::Request1:
            return t.requestText[1];
        case Field::Request2:
            return t.requestText[2];
        case Field::Thanks:
            return t.thanksText;
        case Field::Refused:
            return t.refusedText;
        case Field::Excuse:
            return t.excuseText;
        case Field::Threatened:
            return t.threatenedText;
    }
    return nullptr;
}

// --- customer texts: per-type rules -------------------------------------------

class DebtorTextsTest : public ::testing::TestWithParam<int> {};

TEST_P(DebtorTextsTest, EveryFieldIsOneNonEmptyParagraphOfValidUtf8) {
    const DEBTOR_TEXTS& t = kDebtorTexts[GetParam()];
    for (const FieldInfo& info : kAllFields) {
        SCOPED_TRACE(info.name);
        const char* text = FieldOf(t, info.field);
        ASSERT_NE(text, nullptr);
        const std::string s(text);
        EXPECT_FALSE(s.empty());
        EXPECT_EQ(s.find('\n'), std::string::npos);
        EXPECT_EQ(s.find('\r'), std::string::npos);
        std::vector<Utf8Char> chars;
        EXPECT_TRUE(DecodeUtf8(s, &chars)) << s;
    }
}

TEST_P(DebtorTextsTest, RequestLinesHoldOneAmountSlotAndNoOtherFormat) {
    const DEBTOR_TEXTS& t = kDebtorTexts[GetParam()];
    for (int i = 0; i < kDebtorRequestTextCount; ++i) {
        SCOPED_TRACE(i);
        const std::string s(t.requestText[i]);
        EXPECT_EQ(CountOccurrences(s, kAmountSlot), 1) << s;
        EXPECT_EQ(CountOccurrences(s, "%"), 1) << s;
        EXPECT_EQ(CountOccurrences(s, kYen), 1) << s;
    }
}

// The loan offer colours the amount from letter (byte offset of "￥") / 3 to
// that plus the amount's length: every character before "￥" must take exactly
// three bytes and be a visible letter, or the colour lands on the wrong letters.
TEST_P(DebtorTextsTest, AmountColourSpanFallsOnTheAmount) {
    const DEBTOR_TEXTS& t = kDebtorTexts[GetParam()];
    const std::string amount = "1,234,567";
    for (int i = 0; i < kDebtorRequestTextCount; ++i) {
        SCOPED_TRACE(i);
        const std::string request(t.requestText[i]);
        std::vector<Utf8Char> raw;
        ASSERT_TRUE(DecodeUtf8(request, &raw));
        const size_t yenOffset = request.find(kYen);
        ASSERT_NE(yenOffset, std::string::npos);
        for (const Utf8Char& c : raw) {
            if (c.byteOffset >= yenOffset) {
                break;
            }
            EXPECT_EQ(c.byteLength, 3) << "U+" << std::hex << static_cast<unsigned>(c.codePoint)
                                       << " before the amount in: " << request;
            EXPECT_NE(c.codePoint, U'\u3000') << "a blank has no letter: " << request;
        }

        char buffer[kRequestBufferSize];
        const int written = std::snprintf(buffer, sizeof buffer, request.c_str(), amount.c_str());
        ASSERT_GT(written, 0);
        ASSERT_LT(static_cast<size_t>(written), sizeof buffer);
        const std::string shown(buffer);
        std::vector<Utf8Char> letters;
        ASSERT_TRUE(DecodeUtf8(shown, &letters));
        const size_t start = shown.find(kYen) / 3;
        const size_t end = start + amount.size();
        ASSERT_LT(end, letters.size());
        EXPECT_EQ(letters[start].codePoint, U'\uFFE5');
        for (size_t k = 0; k < amount.size(); ++k) {
            EXPECT_EQ(letters[start + 1 + k].codePoint, static_cast<char32_t>(amount[k]));
        }
    }
}

TEST_P(DebtorTextsTest, ProfileFitsItsPage) {
    const std::string profile(kDebtorTexts[GetParam()].profile);
    EXPECT_LE(DisplayWidth(profile), kMaxProfileWidth) << profile;
}

// Type 0 keeps its long original lines; every other type's lines fit the
// text window even with the widest amount filled in.
class WrittenDialogueTest : public ::testing::TestWithParam<int> {};

TEST_P(WrittenDialogueTest, FitsTheTextWindow) {
    const DEBTOR_TEXTS& t = kDebtorTexts[GetParam()];
    for (const FieldInfo& info : kAllFields) {
        if (info.field == Field::Profile) {
            continue;
        }
        SCOPED_TRACE(info.name);
        std::string s(FieldOf(t, info.field));
        const size_t slot = s.find("%s");
        if (slot != std::string::npos) {
            s.replace(slot, 2, kWidestAmount);
        }
        EXPECT_LE(DisplayWidth(s), kMaxDialogueWidth) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, DebtorTextsTest, ::testing::Range(0, kDebtorTextCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(TypesAfterTheFirst, WrittenDialogueTest, ::testing::Range(1, kDebtorTextCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

// --- customer texts: the two types whose words are fixed ----------------------

struct FixedText {
    int type;
    Field field;
    const char* expected;
};

const FixedText kFixedTexts[] = {
    {0, Field::Profile,
     "仕事は長年惰性で続けている。妻子がいるが全くうまくは行っていない。競馬歴は12年。借金は細かく断続的に行う。"},
    {0, Field::Request0,
     "あ、どうも。あの〜・・実は子供の学費を払わなければいけなくて、どうしても￥%"
     "s必要なんです。できたら今すぐ貸してほしいんですけど大丈夫ですかね・・・。"},
    {0, Field::Request1,
     "あ、あの・・。本気で好きな子ができて・・。あっ、キャバ嬢なんですけどホントに良い子で・・。今まで何度か貢いできた"
     "んですがいよいよ貯金が底を尽きまして・・。できたら￥%s貸していただけますか？"},
    {0, Field::Request2,
     "痴漢がバレてしまい、示談金が必要なんです。こんなこと家族や職場の人間にバレたら私終わりです。お願いします、￥%"
     "sだけで良いので助けてくれませんか？"},
    {0, Field::Thanks, "ありがとうございますっ！必ず返します！ありがとうございますっ！"},
    {0, Field::Refused, "そうですか・・・。そうですよね・・・。すみません、失礼します・・・。"},
    {0, Field::Excuse,
     "あ、あのもう少しだけ待っていただけませんか。今本当に厳しくて・・。来月中には必ず返しますから・・！"},
    {0, Field::Threatened, "家族だけには言わないでください・・。今はこれで許してください・・。"},
    {4, Field::Request0, "オレネ、イドイドト（色々と）シゴトシテルカラ、カネ、￥%sカシテホシイデス。"},
    {4, Field::Request1, "ニホンデ、オカネナイ、ムリ。￥%sアレバ、ダイジョブ。オネガイデキマスカ？"},
    {4, Field::Request2, "ホカデ、オカネ、カリレナイ。ダカラ、ココデ、￥%sカリタイ。"},
    {4, Field::Thanks, "アリガト！ニホン\u3000ノ\u3000ヒト\u3000ヤサシイ！"},
    {4, Field::Refused, "コレダから、ニッポンジン\u3000ハ・・・。"},
    {4, Field::Excuse, "イマ\u3000オカネ\u3000ナイ。モスコシ\u3000マッテ・・。"},
    {4, Field::Threatened, "アナタ、メチャコワ、デスネ・・。コレデ、カンベン、シテクレサイ・・。"},
};

void PrintTo(const FixedText& t, std::ostream* os) {
    *os << "type " << t.type << " field " << static_cast<int>(t.field);
}

class FixedDebtorTextTest : public ::testing::TestWithParam<FixedText> {};

TEST_P(FixedDebtorTextTest, MatchesTheFixedWording) {
    const FixedText& fixed = GetParam();
    EXPECT_STREQ(FieldOf(kDebtorTexts[fixed.type], fixed.field), fixed.expected);
}

INSTANTIATE_TEST_SUITE_P(Types0And4, FixedDebtorTextTest, ::testing::ValuesIn(kFixedTexts),
                         [](const ::testing::TestParamInfo<FixedText>& info) {
                             return "type" + std::to_string(info.param.type) + "_field" +
                                 std::to_string(static_cast<int>(info.param.field));
                         });

// --- story chapters -------------------------------------------------------------

constexpr int kMinChapterLines = 15;
constexpr int kMaxChapterLines = 27;
// The story label is 576 points wide at size 32: 18 full-width characters.
constexpr int kMaxStoryLineWidth = 36;

struct ChapterCase {
    int chapter;
    const char* firstLine;
    bool titled;  // opens with a 【title】 and two empty lines
};

const ChapterCase kChapters[] = {
    {0, "これは復讐に燃えた、ある男(主人公)の物語ーーー。", false},
    {1, "【会社の立ち上げと決意】", true},
    {2, "【順調な事業拡大】", true},
    {3, "【見えない敵】", true},
    {4, "【絶対に屈しない心】", true},
    {5, "【金持ちの道楽】", true},
    {6, "【近づく終焉の時】", true},
    {7, "遂に彼は目標だった10億円を達成し、”ある男”の情報も掴んだ。", false},
};

void PrintTo(const ChapterCase& c, std::ostream* os) { *os << "chapter " << c.chapter; }

class StoryChapterTest : public ::testing::TestWithParam<ChapterCase> {};

TEST_P(StoryChapterTest, HasItsOpeningAndLength) {
    const ChapterCase& c = GetParam();
    const char* text = GetStoryChapterText(c.chapter);
    ASSERT_NE(text, nullptr);
    std::vector<Utf8Char> chars;
    ASSERT_TRUE(DecodeUtf8(text, &chars));
    const std::vector<std::string> lines = SplitLines(text);
    EXPECT_GE(static_cast<int>(lines.size()), kMinChapterLines);
    EXPECT_LE(static_cast<int>(lines.size()), kMaxChapterLines);
    EXPECT_EQ(lines.front(), c.firstLine);
    EXPECT_FALSE(lines.back().empty()) << "a trailing line break would roll an empty line";
    if (c.titled) {
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines[1].empty());
        EXPECT_TRUE(lines[2].empty());
        EXPECT_FALSE(lines[3].empty()) << "exactly two empty lines follow the title";
    }
}

TEST_P(StoryChapterTest, LinesFitTheStoryLabel) {
    const std::vector<std::string> lines = SplitLines(GetStoryChapterText(GetParam().chapter));
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(DisplayWidth(lines[i]), kMaxStoryLineWidth) << "line " << i << ": " << lines[i];
        EXPECT_EQ(lines[i].find('\r'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(AllChapters, StoryChapterTest, ::testing::ValuesIn(kChapters),
                         [](const ::testing::TestParamInfo<ChapterCase>& info) {
                             return "chapter" + std::to_string(info.param.chapter);
                         });

TEST(StoryTexts, EndingSisterCallsHerBrother) {
    const std::vector<std::string> lines = SplitLines(GetStoryChapterText(kStoryTextChapterCount - 1));
    bool spoken = false;
    for (const std::string& line : lines) {
        if (line.find("お兄様") != std::string::npos && line.rfind("「", 0) == 0) {
            spoken = true;
        }
    }
    EXPECT_TRUE(spoken) << "the secretary's words in the ending call him お兄様";
}

TEST(StoryTexts, OutOfRangeChapterHasNoText) {
    for (int chapter : {-1, kStoryTextChapterCount, 100}) {
        EXPECT_EQ(GetStoryChapterText(chapter), nullptr) << chapter;
    }
}

}  // namespace
