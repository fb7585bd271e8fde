// The game's base screens: the centred layer and its opacity, the text
// window's typewriter, colour span and two-stage tap, and the pop-up frame.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "game_fixture.h"
#include "ui/CustomLayer.h"
#include "ui/Popup.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"

using namespace bf;

namespace {

class UiTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        prepareFinishedTutorial();
        launch(false);
        passSplash();
        Scene* s = Scene::create();
        root = CustomLayer::create();
        s->addChild(root);
        Director::shared().replaceScene(s);
        frames(2);
        Audio::shared().takeEffectsStarted();
    }
    int textEffectsStarted() {
        int n = 0;
        for (const auto& e : Audio::shared().takeEffectsStarted())
            if (e.file == "sound/se/text.mp3") ++n;
        return n;
    }
    CustomLayer* root = nullptr;
};

TEST_F(UiTest, CentredLayerPutsTheOriginMidScreenAndPassesOpacityDown) {
    Node* child = Node::create();
    root->addChild(child);
    const Vec2 w = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(w.x, 320);
    EXPECT_FLOAT_EQ(w.y, Director::shared().getVisibleSize().height / 2);

    CustomLayer* nested = CustomLayer::create();
    root->addChild(nested);
    Sprite* deep = Sprite::create("none.png");
    nested->addChild(deep);
    root->setOpacity(0);
    EXPECT_EQ(child->getOpacity(), 0);
    EXPECT_EQ(nested->getOpacity(), 0);
    EXPECT_EQ(deep->getOpacity(), 0);
}

TEST_F(UiTest, TapWhileTypingShowsAllThenTheNextTapReads) {
    TextWindow* w = TextWindow::create("お金を貸してください", 0.1f);
    root->addChild(w);
    frames(3);
    ASSERT_FALSE(w->letters.empty());
    EXPECT_LT(w->letters.back()->getOpacity(), 255);
    run("tap 0 -300");
    EXPECT_TRUE(w->isShown);
    EXPECT_FALSE(w->isRead);
    EXPECT_GT(w->nextMark->getNumberOfRunningActions(), 0u);  // blinking
    for (Sprite* l : w->letters) EXPECT_EQ(l->getOpacity(), 255);
    EXPECT_EQ(textEffectsStarted(), 0);
    run("tap 0 -300");
    EXPECT_TRUE(w->isRead);
    EXPECT_EQ(textEffectsStarted(), 1);
    run("tap 0 -300");  // later taps do nothing
    EXPECT_EQ(textEffectsStarted(), 0);
}

TEST_F(UiTest, EmptyTextIsShownAtOnceAndOneTapReadsIt) {
    TextWindow* w = TextWindow::create("", 0.05f);
    root->addChild(w);
    frames(2);
    EXPECT_TRUE(w->isShown);
    // An empty window shows no next mark: there is nothing to read on.
    for (int frame = 0; frame < 90; ++frame, frames(1))
        EXPECT_FALSE(w->nextMark->isVisible()) << "a next mark in an empty window, frame " << frame;
    run("tap 0 0");
    EXPECT_TRUE(w->isRead);
    EXPECT_EQ(textEffectsStarted(), 1);
}

TEST_F(UiTest, ColourSpanCountsLettersWhileDelaysCountLineBreaks) {
    TextWindow* w = TextWindow::create("", 0.1f);
    root->addChild(w);
    frames(2);
    w->SetNextText("あい\nうえお");
    w->SetChangeTextColor(2, 3, Color3B(0, 0, 255));
    frames(1);
    ASSERT_EQ(w->letters.size(), 5u);
    const Color3B blue(0, 0, 255);
    EXPECT_EQ(w->letters[1]->getColor(), Color3B::black());
    EXPECT_EQ(w->letters[2]->getColor(), blue);  // う, the third letter
    EXPECT_EQ(w->letters[3]->getColor(), blue);
    EXPECT_EQ(w->letters[4]->getColor(), Color3B::black());
    // う is character 3 (the line break is character 2): it starts fading
    // only after three steps of 0.1 s.
    wait(0.29f);
    EXPECT_EQ(w->letters[2]->getOpacity(), 0);
    EXPECT_GT(w->letters[1]->getOpacity(), 0);
    wait(0.1f);
    EXPECT_GT(w->letters[2]->getOpacity(), 0);

    // A span set one frame after the text has no effect on it.
    w->SetNextText("かきく");
    frames(1);
    w->SetChangeTextColor(0, 2, blue);
    frames(1);
    for (Sprite* l : w->letters) EXPECT_EQ(l->getColor(), Color3B::black());
}

// A pop-up with one button-less close for the test.
class TestPopup : public Popup {
public:
    static TestPopup* create() {
        auto* p = new TestPopup();
        p->init();
        p->autorelease();
        return p;
    }
    void closeNow(bool yes) { Close(yes); }
    using Popup::content;
    using Popup::veil;
};

TEST_F(UiTest, PopupSwallowsTouchesAndFinishesOnlyAfterItsClosingAnimation) {
    int behind = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(l, root);
    TestPopup* p = TestPopup::create();
    root->addChild(p, 10);
    frames(5);  // mid zoom
    run("tap 200 400");
    EXPECT_EQ(behind, 0);
    wait(0.6f);
    EXPECT_NEAR(p->content->getScale(), 1.0f, 1e-4);
    EXPECT_EQ(p->veil->getOpacity(), 128);
    p->closeNow(true);
    wait(0.25f);
    EXPECT_FALSE(p->finished);
    wait(0.1f);
    EXPECT_TRUE(p->finished);
    EXPECT_TRUE(p->accepted);
}

}  // namespace

namespace {

// Header and footer stay at the edges of what is shown, whatever the window:
// portrait windows show their whole height, windows squarer than 3:4 a 3:4
// view between side bars.
TEST(ScreenAspectTest, EdgeLayersSitAtTheEdgesOfTheVisibleArea) {
    struct Case {
        int w, h;
        float headerY;  // centred design points
    } cases[] = {
        {640, 1136, 0},       // the design: no shift
        {640, 1386, 0},       // taller than the design: clamped at the design
        {640, 853, 141.5f},   // 3:4: header and footer move in by (1136 - 853) / 2
        {1024, 600, 141.5f},  // landscape: the same 3:4 view between side bars
        {1920, 1080, 141.5f},
    };
    for (const Case& c : cases) {
        Director::shared().setFrameSize(c.w, c.h);
        RefPtr<Node> header = Node::create(), footer = Node::create();
        PlaceEdgeLayers(header.get(), footer.get());
        EXPECT_NEAR(-header->getPosition().y, c.headerY, 0.6f) << c.w << "x" << c.h;
        EXPECT_NEAR(footer->getPosition().y, c.headerY, 0.6f) << c.w << "x" << c.h;
    }
    Director::shared().setFrameSize(640, 1136);
}

// The lines a text window shows a text in, as the player reads them.
std::vector<std::string> WindowLines(TextWindow* w) {
    std::vector<std::string> lines;
    const std::string& s = w->label->getString();
    int index = 0;
    for (size_t i = 0; i < s.size(); ++index) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const std::string ch = s.substr(i, len);
        i += len;
        if (ch == "\n") continue;
        const int line = w->label->getLetterLine(index);
        if (line < 0) continue;
        if (lines.size() <= size_t(line)) lines.resize(size_t(line) + 1);
        lines[size_t(line)] += ch;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "[" + l + "]";
    return all;
}

// Lines break where a Japanese reader expects them: after punctuation or
// between phrases rather than inside a word, no line starts with small kana
// or closing punctuation, and an author's own break does not leave the
// remains of a too-long line on a line of their own.
TEST_F(UiTest, TextWindowLinesBreakWhereAReaderExpects) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"お休みの間に、ヤクザの方が来られましたので\nお支払いをしておきました。",
         {"お休みの間に、", "ヤクザの方が来られましたので", "お支払いをしておきました。"}},
        {"池袋、適度にだらしない方々がいらっしゃって、いい街ですね〜♪\n私は行かないですけどね！",
         {"池袋、適度にだらしない方々が", "いらっしゃって、いい街ですね〜♪", "私は行かないですけどね！"}},
        {"銀座はお洒落なお店が多くて、どこに行ってもお金が動いている様子が伺えます♪",
         {"銀座はお洒落なお店が多くて、", "どこに行ってもお金が動いている", "様子が伺えます♪"}},
        {"あなたがいない間に2人のヤクザさんがいらっしゃって、￥190,000の上納金を納めました。",
         {"あなたがいない間に2人の", "ヤクザさんがいらっしゃって、", "￥190,000の上納金を納めました。"}},
        {"うぃ〜っす。また来ちゃったよ〜。ちょっと今日は二日酔いだからイライラしてんだわ・・・。いつも通り￥1,230,000"
         "よこせよ。",
         {"うぃ〜っす。また来ちゃったよ〜。", "ちょっと今日は二日酔いだから", "イライラしてんだわ・・・。",
          "いつも通り￥1,230,000よこせよ。"}},
        {"痴漢がバレてしまい、示談金が必要なんです。こんなこと家族や職場の人間にバレたら私終わりです。お願いします、"
         "￥130,000だけで良いので助けてくれませんか？",
         {"痴漢がバレてしまい、示談金が", "必要なんです。こんなこと家族や", "職場の人間にバレたら私終わりです。",
          "お願いします、￥130,000だけで", "良いので助けてくれませんか？"}},
        // Katakana speech: its words are not split either.
        {"ホカデ、オカネ、カリレナイ。ダカラ、ココデ、￥130,000カリタイ。",
         {"ホカデ、オカネ、カリレナイ。", "ダカラ、ココデ、", "￥130,000カリタイ。"}},
    };
    TextWindow* w = TextWindow::create("", 0.05f);
    root->addChild(w);
    for (const Case& c : cases) {
        w->SetNextText(c.text);
        const std::vector<std::string> lines = WindowLines(w);
        EXPECT_EQ(Joined(lines), Joined(c.lines)) << c.text;
        for (const std::string& l : lines) {
            for (const char* never : {"、", "。", "っ", "ゃ", "ょ", "ー", "」", "！", "♪", "〜"})
                EXPECT_NE(l.rfind(never, 0), 0u) << "a line starts with " << never << ": " << l;
        }
    }
}

}  // namespace
