// test_modal_screens.cpp - the loan offer, the yakuza visit and the
// collection dialog as a player meets them, on every screen size the game
// supports (4:3 to 19.5:9): every button lies on screen, clear of the footer
// banner and of the text it answers; a quick second tap on a closing button
// does not press the HUD button under it; amounts and names fit their plates.
// With BF_SCREENSHOT_DIR set, the 4:3 and 19.5:9 runs write pictures of the
// three screens there (the `review_screenshots` build target writes them to
// <build dir>/review-screenshots/).
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/render/renderer.h"
#include "engine/scene/events.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "lending/Gang.h"
#include "lending/LoanSelect.h"
#include "office_fixture.h"
#include "platform/PlatformSettings.h"
#include "town_fixture.h"
#include "ui/PulseWave.h"
#include "ui/TextWindow.h"

namespace {

struct ScreenSize {
    int width, height;  // window pixels; the view is always 640 points wide
    const char* name;
};
const ScreenSize kScreenSizes[] = {
    {640, 853, "4x3"},
    {640, 960, "2x3"},
    {640, 1136, "design"},
    {640, 1386, "19_5x9"},
};
std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& info) { return info.param.name; }
// How gtest shows a size in test lists and failures (else as the bytes of the struct).
void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height << " (" << size.name << ")";
}

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The node's box in centred design points.
Box BoxOf(bf::Node* n) {
    const bf::Size s = n->getContentSize();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (bf::Vec2 corner : {bf::Vec2(0, 0), bf::Vec2(s.width, 0), bf::Vec2(0, s.height), bf::Vec2(s.width, s.height)}) {
        const bf::Vec2 p = bf::Director::shared().worldToCentred(n->convertToWorldSpace(corner));
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

bool ShownInTree(bf::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Every shown menu item under `root` (enabled or waiting to be), drawing order.
void CollectItems(bf::Node* root, std::vector<bf::MenuItem*>* out) {
    for (bf::Node* c : root->getChildren()) {
        if (auto* item = dynamic_cast<bf::MenuItem*>(c)) {
            if (ShownInTree(item)) out->push_back(item);
        }
        CollectItems(c, out);
    }
}
std::vector<bf::MenuItem*> ItemsOf(bf::Node* root) {
    std::vector<bf::MenuItem*> items;
    if (root) CollectItems(root, &items);
    return items;
}

// Checks that every button of `screen` lies inside the visible area, above
// the footer banner, and clear of the screen's text window frame.
void ExpectButtonsPlaced(bf::Node* screen, const std::string& what) {
    ASSERT_NE(screen, nullptr) << what;
    const bf::Size visible = bf::Director::shared().getVisibleSize();
    const float bannerTop = -visible.height * 0.5f + PlatformSettings::kFooterBannerHeight;
    std::vector<Box> frames;
    std::vector<bf::Node*> stack{screen};
    while (!stack.empty()) {
        bf::Node* n = stack.back();
        stack.pop_back();
        if (auto* w = dynamic_cast<TextWindow*>(n)) frames.push_back(BoxOf(w->background));
        for (bf::Node* c : n->getChildren()) stack.push_back(c);
    }
    const std::vector<bf::MenuItem*> items = ItemsOf(screen);
    ASSERT_FALSE(items.empty()) << what;
    for (bf::MenuItem* item : items) {
        const Box b = BoxOf(item);
        const std::string where = what + ": button at (" + std::to_string(b.x0) + ", " + std::to_string(b.y0) +
            ") - (" + std::to_string(b.x1) + ", " + std::to_string(b.y1) + ")";
        EXPECT_GE(b.x0, -visible.width * 0.5f) << where;
        EXPECT_LE(b.x1, visible.width * 0.5f) << where;
        EXPECT_LE(b.y1, visible.height * 0.5f) << where;
        EXPECT_GE(b.y0, bannerTop) << where << " reaches into the banner above " << bannerTop;
        for (const Box& f : frames) EXPECT_FALSE(b.overlaps(f)) << where << " covers the text window";
    }
}

// The debtor's face in a portrait picture, from the mouth to the brows, as
// parts of the picture's height from its bottom edge.
constexpr float kFaceBottom = 0.48f;
constexpr float kFaceTop = 0.62f;

// The collection dialog: nothing drawn over the portrait (the name line at
// the top, the pulse wave on the band, the amount lent) covers the face.
void ExpectFaceClear(ThreatenEvent* d) {
    bf::Sprite* portrait = d->GetPortrait();
    ASSERT_NE(portrait, nullptr);
    const Box whole = BoxOf(portrait);
    const float height = whole.y1 - whole.y0;
    const Box face{whole.x0, whole.y0 + height * kFaceBottom, whole.x1, whole.y0 + height * kFaceTop};
    const std::string faceText = " covers the face (" + std::to_string(face.y0) + " - " + std::to_string(face.y1) + ")";
    std::string name = Singleton<DebtorData>::GetInstance()->personalData[d->GetCustomerType()].name;
    name.erase(std::remove(name.begin(), name.end(), '\n'), name.end());
    int labels = 0;
    std::vector<bf::Node*> stack{d};
    while (!stack.empty()) {
        bf::Node* n = stack.back();
        stack.pop_back();
        if (auto* label = dynamic_cast<bf::Label*>(n)) {
            const std::string& text = label->getString();
            if (text.find("貸出中") != std::string::npos || text.find("がしぶっていやがる") != std::string::npos ||
                text == name) {
                ++labels;
                const Box b = BoxOf(label);
                EXPECT_FALSE(b.overlaps(face)) << text << " (" << b.y0 << " - " << b.y1 << ")" << faceText;
            }
        }
        for (bf::Node* c : n->getChildren()) stack.push_back(c);
    }
    EXPECT_EQ(labels, 3) << "the two name lines and the amount lent";
    // The wave is a line along the band at the wave's own height.
    const float wave = bf::Director::shared().worldToCentred(d->GetPulseWave()->convertToWorldSpace(bf::Vec2(0, 0))).y;
    EXPECT_TRUE(wave < face.y0 || wave > face.y1) << "the pulse wave at " << wave << faceText;
}

// The HUD buttons that lie under a centred point.
int HudButtonsAt(UILayer* hud, bf::Vec2 centred) {
    int n = 0;
    const bf::Vec2 world = bf::Director::shared().centredToWorld(centred);
    for (bf::MenuItem* item : ItemsOf(hud))
        if (item->hitTest(world)) ++n;
    return n;
}

// The screen's buttons hide what lies under them: an opaque cover lies over
// the HUD's whole footer panel (so its buttons neither show through a button
// of the screen nor peek out under the row), and a disabled button is drawn
// opaque in grey.
void ExpectFooterHidden(bf::Node* screen, bf::Node* cover, UILayer* hud, const std::string& what) {
    ASSERT_NE(cover, nullptr) << what;
    EXPECT_EQ(cover->getDisplayedOpacity(), 255) << what;
    ASSERT_FALSE(cover->getChildren().empty()) << what;
    const Box covered = BoxOf(cover->getChildren()[0]);
    for (bf::MenuItem* item : ItemsOf(hud->GetBottomLayer())) {
        const Box b = BoxOf(item);
        EXPECT_TRUE(b.x0 >= covered.x0 - 0.5f && b.x1 <= covered.x1 + 0.5f && b.y0 >= covered.y0 - 0.5f &&
                    b.y1 <= covered.y1 + 0.5f)
            << what << ": a HUD button at (" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1
            << ") outside the cover (" << covered.x0 << ", " << covered.y0 << ") - (" << covered.x1 << ", "
            << covered.y1 << ")";
    }
    for (bf::MenuItem* item : ItemsOf(screen)) {
        auto* sprite = dynamic_cast<bf::MenuItemSprite*>(item);
        if (!sprite || item->isEnabled() || !sprite->getDisabledImage()) continue;
        EXPECT_EQ(sprite->getDisabledImage()->getDisplayedOpacity(), 255) << what << ": a see-through disabled button";
        EXPECT_LT(sprite->getDisabledImage()->getDisplayedColor().r, 255) << what << ": a disabled button not greyed";
    }
}

// A screen with its own funds strip hides the HUD's header under an opaque
// cover: the HUD's funds and target never show beside the strip's amount.
void ExpectHeaderHidden(bf::Node* cover, UILayer* hud, const std::string& what) {
    ASSERT_NE(cover, nullptr) << what;
    EXPECT_EQ(cover->getDisplayedOpacity(), 255) << what;
    bf::Node* panel = nullptr;
    for (bf::Node* c : cover->getChildren())
        if (dynamic_cast<bf::Sprite*>(c)) panel = c;
    ASSERT_NE(panel, nullptr) << what << ": no header panel in the cover";
    const Box covered = BoxOf(panel);
    const Box money = BoxOf(hud->GetMoneyLabel());
    EXPECT_TRUE(money.x0 >= covered.x0 - 0.5f && money.x1 <= covered.x1 + 0.5f && money.y0 >= covered.y0 - 0.5f &&
                money.y1 <= covered.y1 + 0.5f)
        << what << ": the HUD's funds at (" << money.x0 << ", " << money.y0 << ") - (" << money.x1 << ", " << money.y1
        << ") outside the cover (" << covered.x0 << ", " << covered.y0 << ") - (" << covered.x1 << ", " << covered.y1
        << ")";
}

std::string TapAt(bf::Vec2 p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y); }

bool TownShown() {
    for (bf::Scene* s : bf::Director::shared().getSceneStack())
        for (bf::Node* c : s->getChildren())
            if (std::string(c->typeName()) == "TownScene") return true;
    return false;
}

// The frame as the player sees it, drawn with what opaque pictures cover
// left out and without: the same pixels (within rounding), fewer fragments,
// and at most three screens of them.
void ExpectOccludedLeftOutUnseen(const std::string& what) {
    bf::Director& director = bf::Director::shared();
    bf::Renderer& renderer = bf::Renderer::shared();
    ASSERT_TRUE(renderer.hasGL()) << what;
    std::vector<uint8_t> pixels[2];
    bf::RenderStats stats[2];
    for (int skip = 0; skip < 2; ++skip) {
        director.setSkipOccluded(skip == 1);
        director.drawScene();
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.readPixels(&pixels[skip], &w, &h)) << what;
        stats[skip] = renderer.lastFrameStats();
    }
    director.setSkipOccluded(true);
    int worst = 0;
    for (size_t i = 0; i < pixels[0].size(); ++i)
        worst = std::max(worst, std::abs(int(pixels[0][i]) - int(pixels[1][i])));
    EXPECT_LE(worst, 2) << what << ": a channel differs by " << worst;
    EXPECT_GT(stats[1].occluders, 0) << what;
    EXPECT_LT(stats[1].pixels, stats[0].pixels) << what;
    EXPECT_LE(stats[1].pixels / stats[1].screenPixels, 3.0) << what << ": overdraw";
}

const char* ShotsDir() { return std::getenv("BF_SCREENSHOT_DIR"); }
bool ShotSize(const ScreenSize& s) { return s.height == 853 || s.height == 1386; }

}  // namespace

// ---------------------------------------------------------------------------
// The office: the loan offer and the yakuza visit
// ---------------------------------------------------------------------------

class OfficeModalTest : public OfficeTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        windowWidth_ = GetParam().width;
        windowHeight_ = GetParam().height;
    }
    LoanSelect* loanSelect() { return office() ? office()->GetLoanSelect() : nullptr; }
    Gang* gang() {
        auto n = nodesOfType("Gang");
        return n.empty() ? nullptr : static_cast<Gang*>(n[0]);
    }
    // Brings in visitors until a customer stands in the office.
    LoanSelect* nextCustomer() {
        for (int i = 0; i < 40; ++i) {
            tapUntilKnock();
            wait(2.1f);
            if (loanSelect()) return loanSelect();
            if (Gang* g = gang()) {
                wait(1.0f);
                run(TapAt(session().centreOf(ItemsOf(g)[0])));
                frames(2);
            }
        }
        ADD_FAILURE() << "no customer in 40 visitors";
        return nullptr;
    }
    // The next customer's offer with its whole request shown and its buttons risen.
    LoanSelect* revealedOffer() {
        LoanSelect* loan = nextCustomer();
        if (!loan) return nullptr;
        frames(70);
        run("tap 0 0");  // the text window shows the whole request
        wait(1.0f);
        EXPECT_TRUE(loan->isButtonsRevealed());
        return loan;
    }
    void shoot(const std::string& name) {
        if (ShotsDir() && ShotSize(GetParam()))
            run(std::string("screenshot ") + ShotsDir() + "/" + name + "_" + GetParam().name + ".png");
    }
    // Frame by frame for `seconds`: no button of `screen` that can be seen
    // (its opacity above 0) reaches into the footer banner, while it rises too.
    void expectRiseClearOfBanner(bf::Node* screen, float seconds) {
        const float bannerTop =
            -bf::Director::shared().getVisibleSize().height * 0.5f + PlatformSettings::kFooterBannerHeight;
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            for (bf::MenuItem* item : ItemsOf(screen))
                if (item->getDisplayedOpacity() > 0)
                    EXPECT_GE(BoxOf(item).y0, bannerTop - 0.5f) << "frame " << frame << ": a button under the banner";
            frames(1);
        }
    }
    // A quick second tap on the point of a closing button: nothing under the
    // closed screen reacts; once the tap is over the HUD works again.
    void expectSecondTapInert(bf::Vec2 closePoint) {
        EXPECT_GT(HudButtonsAt(hud(), closePoint), 0) << "the close button lies over a HUD button";
        run(TapAt(closePoint));
        EXPECT_FALSE(TownShown());
        EXPECT_EQ(bf::Director::shared().getSceneStackSize(), 1u);
        // Held down past the moment and then let go: still inert.
        run("press " + std::to_string(closePoint.x) + " " + std::to_string(closePoint.y));
        wait(0.5f);
        run("release " + std::to_string(closePoint.x) + " " + std::to_string(closePoint.y));
        frames(2);
        EXPECT_FALSE(TownShown()) << "a touch begun while the screen closed acted on the HUD";
    }
};

TEST_P(OfficeModalTest, LoanOfferButtonsStayOnScreenAndItsCloseTapDoesNotReachTheHud) {
    enterOffice(1000000, 10, ShotsDir() != nullptr);
    LoanSelect* loan = revealedOffer();
    ASSERT_NE(loan, nullptr);
    ASSERT_TRUE(loan->isButtonsRevealed());
    ExpectButtonsPlaced(loan, "loan offer");
    ExpectFooterHidden(loan, loan->GetFooterCover(), hud(), "loan offer");
    ExpectHeaderHidden(loan->GetHeaderCover(), hud(), "loan offer");
    shoot("loan_offer");

    // 帰らせる is the right one of the pair.
    std::vector<bf::MenuItem*> items = ItemsOf(loan);
    bf::MenuItem* sendHome = nullptr;
    for (bf::MenuItem* item : items)
        if (!sendHome || item->getPositionX() > sendHome->getPositionX()) sendHome = item;
    const bf::Vec2 sendHomePoint = session().centreOf(sendHome);
    run(TapAt(sendHomePoint));
    // A quick second tap on 帰らせる does not also press the 閉じる that replaced it.
    run(TapAt(sendHomePoint));
    EXPECT_FALSE(loan->closed);
    wait(0.5f);
    items = ItemsOf(loan);
    ASSERT_EQ(items.size(), 1u) << "only 閉じる is left";
    ExpectButtonsPlaced(loan, "loan offer, decided");
    shoot("loan_offer_decided");

    const bf::Vec2 closePoint = session().centreOf(items[0]);
    run(TapAt(closePoint));
    closeAdCard();
    frames(2);
    EXPECT_EQ(loanSelect(), nullptr);
    expectSecondTapInert(closePoint);
    wait(0.5f);
    run(TapAt(closePoint));  // a tap of its own opens the town
    wait(1.0f);
    EXPECT_TRUE(TownShown());
}

// The office and the loan offer over it look the same with what their
// panels cover left out, at every screen size.
// A player tapping quickly: the second tap of a double tap on a button that
// goes away does nothing, but a new tap elsewhere is taken on the very next
// frame - 閉じる right after 帰らせる, the PC right after 閉じる.
TEST_P(OfficeModalTest, QuickTapsElsewhereWorkAtOnceWhileADoubleTapDoesOneThing) {
    enterOffice(1000000, 10);
    LoanSelect* loan = revealedOffer();
    ASSERT_NE(loan, nullptr);
    // 帰らせる: the right one of the answer row, in the lower half.
    bf::Vec2 sendHomePoint(-1e9f, 0);
    for (bf::MenuItem* item : ItemsOf(loan)) {
        const bf::Vec2 c = session().centreOf(item);
        if (c.y < 0 && c.x > sendHomePoint.x) sendHomePoint = c;
    }

    // Double tap on 帰らせる: one thing (the visitor is sent home, nothing closes).
    run(TapAt(sendHomePoint));
    run(TapAt(sendHomePoint));
    EXPECT_FALSE(loan->closed) << "the second tap of a double tap pressed the 閉じる that replaced 帰らせる";
    const std::vector<bf::MenuItem*> items = ItemsOf(loan);
    ASSERT_EQ(items.size(), 1u) << "only 閉じる is left";
    const bf::Vec2 closePoint = session().centreOf(items[0]);
    ASSERT_GT(std::abs(closePoint.x - sendHomePoint.x), bf::kDoubleTapRadius) << "閉じる lies where 帰らせる was";

    // 閉じる in the frame after the double tap: taken at once.
    run(TapAt(closePoint));
    closeAdCard();
    frames(1);
    EXPECT_EQ(loanSelect(), nullptr) << "閉じる ignored a new tap";

    // The PC in the next frame: a tap of its own, typed at once.
    const int typed = office()->GetTapCount();
    run(kTapPc);
    EXPECT_EQ(office()->GetTapCount(), typed + 1) << "the PC ignored a tap begun after the offer closed";

    // A double tap on the PC itself still types one line per tap: nothing closed.
    run(kTapPc);
    EXPECT_EQ(office()->GetTapCount(), typed + 2);
}

TEST_P(OfficeModalTest, LoanOfferLeavesOutWhatItsPanelsCoverUnseen) {
    enterOffice(1000000, 10, /*useGL=*/true);
    if (!bf::Renderer::shared().hasGL()) GTEST_SKIP() << "no offscreen GL context here";
    ExpectOccludedLeftOutUnseen("office");
    LoanSelect* loan = revealedOffer();
    ASSERT_NE(loan, nullptr);
    ASSERT_TRUE(loan->isButtonsRevealed());
    ExpectOccludedLeftOutUnseen("loan offer");
}

TEST_P(OfficeModalTest, YakuzaCloseStaysOnScreenAndItsCloseTapDoesNotReachTheHud) {
    enterOffice(1000000, 9, ShotsDir() != nullptr);
    // The yakuza lesson: her two lines lead to state 9 and the PC spotlight.
    readTutorialLines();
    for (int i = 0; i < OfficeScene::kTutorialTaps; ++i) {
        run(kTapPc);
        closeAdCard();  // every 100th PC tap since the start shows one
    }
    frames(2);
    Gang* g = gang();
    ASSERT_NE(g, nullptr) << tree();
    expectRiseClearOfBanner(g, 1.5f);
    ExpectButtonsPlaced(g, "yakuza visit");
    ExpectFooterHidden(g, g->GetFooterCover(), hud(), "yakuza visit");
    ExpectHeaderHidden(g->GetHeaderCover(), hud(), "yakuza visit");
    shoot("yakuza");
    wait(3.0f);
    shoot("yakuza_tribute");

    const bf::Vec2 closePoint = session().centreOf(ItemsOf(g)[0]);
    run(TapAt(closePoint));
    frames(2);
    EXPECT_EQ(gang(), nullptr);
    expectSecondTapInert(closePoint);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, OfficeModalTest, ::testing::ValuesIn(kScreenSizes), SizeName);

// ---------------------------------------------------------------------------
// The town: the collection dialog
// ---------------------------------------------------------------------------

class TownModalTest : public TownTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        TownTest::SetUp();
        windowWidth_ = GetParam().width;
        windowHeight_ = GetParam().height;
    }
    void shoot(const std::string& name) {
        if (ShotsDir() && ShotSize(GetParam()))
            run(std::string("screenshot ") + ShotsDir() + "/" + name + "_" + GetParam().name + ".png");
    }
};

// The threat lesson's debtor always refuses and no threat fails; loan
// 100,000 to the timid salaryman (rate 2.1).
TEST_P(TownModalTest, CollectionButtonsStayOnScreenAndBackToTheCityDoesNotReachTheHud) {
    prepareTown({{0, 999, 100000, 0}}, 500000, TUTORIAL_THREATEN_1);
    // The town over the office, as the HUD opens it (事務所へ needs one below).
    launch(ShotsDir() != nullptr, kNow);
    passSplash();
    ASSERT_FALSE(nodesOfType("OfficeScene").empty()) << tree();
    restorePrepared();
    bf::Director::shared().pushScene(TownScene::createScene());
    frames(2);
    ASSERT_NE(town(), nullptr);
    tapWalker(walkerOfSlot(0));
    frames(1);
    ASSERT_NE(dialog(), nullptr);
    // The 取立チャンス! banner once it waits for the tap, its next mark shown.
    wait(1.2f);
    for (int i = 0; i < 60 && !dialog()->GetTapMark()->isVisible(); ++i) frames(1);
    shoot("collection_banner");
    reachChoice();
    ThreatenEvent* d = dialog();
    ExpectButtonsPlaced(d, "collection dialog");
    ExpectFaceClear(d);
    // During the lesson 回収する waits, greyed.
    ASSERT_FALSE(d->GetCollectItem()->isEnabled());
    ExpectFooterHidden(d, d->GetFooterCover(), hud(), "collection dialog");
    ExpectHeaderHidden(d->GetHeaderCover(), hud(), "collection dialog");
    threaten();
    // The second threat: the amounts pulse with the threaten button, frame by
    // frame never past the screen's edges.
    run(TapAt(session().centreOf(d->GetThreatenItem())));
    const float halfWidth = bf::Director::shared().getVisibleSize().width * 0.5f;
    for (int frame = 0; frame < 70; ++frame) {
        for (bf::Label* label : {d->GetThreatenLabel(), d->GetCollectLabel()}) {
            const Box b = BoxOf(label);
            EXPECT_GE(b.x0, -halfWidth) << "frame " << frame << ": " << label->getString() << " off the left edge";
            EXPECT_LE(b.x1, halfWidth) << "frame " << frame << ": " << label->getString() << " off the right edge";
        }
        if (frame == 12) shoot("threaten_pulse");  // about the amounts' largest
        frames(1);
    }
    readTutorialLines();
    ExpectButtonsPlaced(d, "collection dialog after two threats");
    shoot("collection_dialog");

    // The amounts stay on their plates: within x 14..266 of the 280-point item.
    for (bf::Label* label : {d->GetThreatenLabel(), d->GetCollectLabel()}) {
        const float half = label->getContentSize().width * label->getScale() * 0.5f;
        EXPECT_GE(label->getPositionX() - half, 14.0f) << label->getString();
        EXPECT_LE(label->getPositionX() + half, 266.0f) << label->getString();
    }

    collect();
    std::vector<bf::MenuItem*> items = ItemsOf(d);
    ASSERT_EQ(items.size(), 1u) << "only 街に戻る is left";
    ExpectButtonsPlaced(d, "collected");
    shoot("collected");

    // Back to the city, and a quick second tap where 事務所へ lies under it.
    const bf::Vec2 backPoint = session().centreOf(items[0]);
    EXPECT_GT(HudButtonsAt(hud(), backPoint), 0) << "街に戻る lies over a HUD button";
    run(TapAt(backPoint));
    frames(2);
    EXPECT_EQ(dialog(), nullptr);
    const std::string at = std::to_string(backPoint.x) + " " + std::to_string(backPoint.y);
    run("press " + at);
    wait(0.5f);
    run("release " + at);
    frames(2);
    ASSERT_NE(town(), nullptr) << "事務所へ acted on a touch begun as the dialog closed";
    // The lesson's secretary tells of the collection; then 事務所へ works.
    readTutorialLines();
    ASSERT_NE(town(), nullptr);
    EXPECT_TRUE(hud()->m_IsButtonEnable);
    wait(1.0f);
    run(TapAt(backPoint));
    wait(1.0f);
    EXPECT_EQ(town(), nullptr) << "a tap of its own leads back to the office";
}

// The town and the collection dialog over it look the same with what their
// panels cover left out, at every screen size.
TEST_P(TownModalTest, CollectionDialogLeavesOutWhatItsPanelsCoverUnseen) {
    prepareTown({{0, 999, 100000, 0}}, 500000, TUTORIAL_THREATEN_1);
    enterTown(/*useGL=*/true);
    if (!bf::Renderer::shared().hasGL()) GTEST_SKIP() << "no offscreen GL context here";
    ExpectOccludedLeftOutUnseen("town");
    tapWalker(walkerOfSlot(0));
    frames(1);
    ASSERT_NE(dialog(), nullptr);
    reachChoice();
    ExpectOccludedLeftOutUnseen("collection dialog");
    threaten();
    ExpectOccludedLeftOutUnseen("collection dialog after a threat");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, TownModalTest, ::testing::ValuesIn(kScreenSizes), SizeName);

// ---------------------------------------------------------------------------
// Texts that must fit
// ---------------------------------------------------------------------------

// The longest customer name keeps clear of the profile button on its right.
TEST_F(OfficeTest, LongCustomerNamesKeepClearOfTheProfileButton) {
    enterOffice();
    int longest = 0;
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    for (int i = 1; i < DebtorData::kDebtorTypeCount; ++i)
        if (debtors->personalData[i].name.size() > debtors->personalData[longest].name.size()) longest = i;
    LoanSelect* loan = LoanSelect::create(hud(), longest);
    ASSERT_NE(loan, nullptr);
    office()->addChild(loan, 5);
    frames(70);
    const std::string name =
        Singleton<Common>::GetInstance()->EraseNewLineCharacter(debtors->personalData[longest].name);
    bf::Label* plate = nullptr;
    for (bf::Node* n : nodesOfType("Label"))
        if (static_cast<bf::Label*>(n)->getString() == name) plate = static_cast<bf::Label*>(n);
    ASSERT_NE(plate, nullptr) << name;
    std::vector<bf::MenuItem*> items = ItemsOf(loan);
    bf::MenuItem* dictionary = nullptr;
    for (bf::MenuItem* item : items)
        if (BoxOf(item).y0 > 0) dictionary = item;
    ASSERT_NE(dictionary, nullptr);
    EXPECT_LT(BoxOf(plate).x1, BoxOf(dictionary).x0) << name << " touches the profile button";
}

// The first line of a text window starts clear of the frame's top edge.
TEST_F(OfficeTest, TextWindowLinesStartInsideTheFrame) {
    enterOffice();
    TextWindow* w = TextWindow::create("一行目", 0.05f);
    ASSERT_NE(w, nullptr);
    office()->addChild(w, 5);
    frames(2);
    const Box frame = BoxOf(w->background);
    const Box text = BoxOf(w->label);
    EXPECT_LE(text.y1, frame.y1 - 20) << "the first line sits against the frame's top edge";
    EXPECT_GE(text.y0, frame.y0);
}

// 19 lines of advertising text (the most the office keeps) stay on the
// monitor's screen: 113 points below the mailer's title bar.
TEST_F(OfficeTest, NineteenPcLinesFitTheMonitor) {
    enterOffice();
    for (int i = 0; i < 12; ++i) {
        run(kTapPc);
        closeAdCard();
        if (office()->GetMode() != OfficeScene::MODE_IDLE) break;
    }
    bf::Label* pc = office()->GetPcLabel();
    ASSERT_NE(pc, nullptr);
    std::string text;
    for (int i = 0; i < 19; ++i) text += "ライン\n";
    pc->setString(text);
    EXPECT_LE(pc->getStringNumLines(), 20);
    EXPECT_LE(pc->getLineHeight() * 19, 113.0f);
}

// ---------------------------------------------------------------------------
// A clock moved back
// ---------------------------------------------------------------------------

// A publicity post stamped in the future: the secretary names at most the
// cool-down itself, and the wait is counted from now.
TEST_F(OfficeTest, PublicityWaitNeverShowsMoreThanTheCoolDown) {
    enterOffice();
    const int now = int(bf::clock::now());
    Singleton<SaveData>::GetInstance()->SetSNSPulicityTime(now + 97);
    hud()->GoPublicityListPushCallback(nullptr);
    run("dump calls");
    EXPECT_EQ(lastDump().find("残り61分"), std::string::npos) << lastDump();
    EXPECT_NE(lastDump().find("残り60分0秒"), std::string::npos) << lastDump();
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetSNSPulicityTime(), now);
}

// A clock set back and a visit to the town leave every loan's time as it was
// stored: once the clock is put right the loans are as far along as before
// (none due at once), and each falls due after its own return time.
TEST_F(TownTest, AClockSetBackNeverMovesTheLoansTimes) {
    prepareTown({{0, 60, 100000, 0}, {1, 30, 120000, 1}});
    enterTown();
    const int64_t lent0 = bf::Store::shared().getInt64("KEY_BORROWD_TIME0");
    const int64_t lent1 = bf::Store::shared().getInt64("KEY_BORROWD_TIME1");
    const int64_t rightTime = bf::clock::now();
    run("clock " + std::to_string(rightTime - 86400));  // set back a day
    showTown();                                         // and the town visited again
    TownHuman* h0 = walkerOfSlot(0);
    TownHuman* h1 = walkerOfSlot(1);
    ASSERT_NE(h0, nullptr);
    ASSERT_NE(h1, nullptr);
    frames(10);
    EXPECT_FALSE(h0->isDue());
    EXPECT_FALSE(h1->isDue());
    run("clock " + std::to_string(rightTime));  // put right
    frames(2);
    EXPECT_EQ(bf::Store::shared().getInt64("KEY_BORROWD_TIME0"), lent0);
    EXPECT_EQ(bf::Store::shared().getInt64("KEY_BORROWD_TIME1"), lent1);
    EXPECT_EQ(h0->GetLoanTime(), lent0);
    EXPECT_EQ(h1->GetLoanTime(), lent1);
    EXPECT_FALSE(h0->isDue()) << "not due at once";
    EXPECT_FALSE(h1->isDue()) << "not due at once";
    const int returnTime0 = Singleton<DebtorData>::GetInstance()->personalData[0].returnTime;
    run("clock +" + std::to_string(returnTime0 - 60 + 1));
    frames(2);
    EXPECT_TRUE(h0->isDue()) << "due after its own return time";
}

// ---------------------------------------------------------------------------
// A debtor who flees
// ---------------------------------------------------------------------------

// A failed threat ends in the escape notice, which a tap anywhere closes.
TEST_F(TownTest, AFledDebtorLeavesTheEscapeNotice) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 40; ++slot) ledger.push_back({slot, 999, 100000, 0});
    prepareTown(ledger, 5000000);
    enterTown();
    ASSERT_GE(tapUntilRefusal(), 0) << "nobody refused";
    frames(80);
    reachChoice();
    for (int threats = 0; dialog() && threats < 60; ++threats) threaten();
    ASSERT_EQ(dialog(), nullptr) << "the debtor never fled";
    if (nodesOfType("EscapeCity").empty()) GTEST_SKIP() << "the escape notice (EscapeCity) is not built yet";
    run("tap 0 0");
    frames(2);
    EXPECT_TRUE(nodesOfType("EscapeCity").empty());
}
