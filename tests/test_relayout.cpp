// test_relayout.cpp - a window resized or put in fullscreen while a screen is
// shown: the screen lays itself out again, exactly as one built at the new
// size, also the office left under the town while the resize happened.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/text/label.h"
#include "lending/TownScene.h"
#include "platform/ShareUtils.h"
#include "territory_fixture.h"

namespace {

// A window size in pixels and the name of its shape.
struct WindowShape {
    const char* name;
    int width, height;
};

// The shapes a player's window takes: the design's, squarer than 3:4
// (side bars), landscape, and taller than the design.
const WindowShape kShapes[] = {
    {"square", 640, 853},
    {"landscape", 1280, 720},
    {"tall", 640, 1386},
    {"design", 640, 1136},
};

// Centred design points of every shown label, by its text (the first of a text).
std::map<std::string, bf::Vec2> LabelPlaces(bf::Session& session) {
    std::map<std::string, bf::Vec2> places;
    for (bf::Node* n : session.findNodesOfType("Label")) {
        const std::string& text = static_cast<bf::Label*>(n)->getString();
        if (!text.empty() && !places.count(text)) places[text] = session.centreOf(n);
    }
    return places;
}

// Texts every office shows: the header's captions and the footer's town button.
const char* const kOfficeTexts[] = {"軍資金", "目標金額", "現在のシマ", "秋葉原へ"};

// Every label of `expected` that `actual` shows too at the same place (within
// a hundredth of a point: the same rules, run at another moment). The hint
// line changes from office to office; the office's own texts are always there.
void ExpectSamePlaces(const std::map<std::string, bf::Vec2>& expected, const std::map<std::string, bf::Vec2>& actual,
                      const std::string& what, size_t atLeast = 0) {
    size_t compared = 0;
    for (const auto& entry : expected) compared += actual.count(entry.first);
    EXPECT_GE(compared, atLeast) << what << ": too few texts shown by both";
    for (const char* text : kOfficeTexts) {
        EXPECT_TRUE(expected.count(text)) << what << ": '" << text << "' not in the fresh office";
        EXPECT_TRUE(actual.count(text)) << what << ": '" << text << "' not shown";
    }
    for (const auto& [text, place] : expected) {
        auto it = actual.find(text);
        if (it == actual.end()) continue;
        EXPECT_NEAR(it->second.x, place.x, 0.01f) << what << ": '" << text << "'";
        EXPECT_NEAR(it->second.y, place.y, 0.01f) << what << ": '" << text << "'";
    }
}

class RelayoutTest : public TerritoryTest {
protected:
    void resize(const WindowShape& shape) {
        run("resize " + std::to_string(shape.width) + " " + std::to_string(shape.height));
    }
    // The office's labels as a fresh office built at the current size shows them.
    std::map<std::string, bf::Vec2> freshOfficePlaces() {
        bf::Director::shared().replaceScene(OfficeScene::createScene());
        frames(2);
        return LabelPlaces(session());
    }
    void goToTown() {
        hud()->GoTownPushCallback(nullptr);
        frames(60);
        ASSERT_FALSE(nodesOfType("TownScene").empty()) << tree();
    }
    void backToOffice() {
        auto* town = static_cast<TownScene*>(nodesOfType("TownScene").at(0));
        town->GetHud()->BackOfficePushCallback(nullptr);
        frames(60);
        ASSERT_NE(office(), nullptr) << tree();
    }
};

TEST_F(RelayoutTest, OfficeLaysItselfOutAgainForEveryWindowShape) {
    enterOffice();
    for (const WindowShape& shape : kShapes) {
        resize(shape);
        frames(1);
        const auto relaid = LabelPlaces(session());
        // The header's caption stays inside the visible area.
        ASSERT_TRUE(relaid.count("軍資金")) << shape.name;
        const float top = bf::Director::shared().getVisibleSize().height * 0.5f;
        EXPECT_LT(relaid.at("軍資金").y, top) << shape.name;
        EXPECT_GT(relaid.at("軍資金").y, top * 0.5f) << shape.name;
        ExpectSamePlaces(freshOfficePlaces(), relaid, std::string("office, ") + shape.name);
    }
}

TEST_F(RelayoutTest, OfficeUnderTheTownIsLaidOutAgainOnTheWayBack) {
    enterOffice();
    for (const WindowShape& shape : kShapes) {
        goToTown();
        resize(shape);
        frames(1);
        const auto town = LabelPlaces(session());
        ASSERT_TRUE(town.count("軍資金")) << shape.name;
        EXPECT_LT(town.at("軍資金").y, bf::Director::shared().getVisibleSize().height * 0.5f) << shape.name;
        backToOffice();
        const auto back = LabelPlaces(session());
        ExpectSamePlaces(freshOfficePlaces(), back, std::string("office after the town, ") + shape.name);
    }
}

// The office's modal screens, opened over the office at the design's size
// and then resized, show every text where the same screen opened afresh at
// the new size shows it.
TEST_F(RelayoutTest, ModalScreensLayThemselvesOutAgainAsIfOpenedAtTheNewSize) {
    struct Modal {
        const char* name;
        const char* type;
        std::function<void()> open;
        int backs;  // presses of Back that close it and what it was opened from
    };
    // The footer's buttons, wherever the footer sits on this screen.
    auto tapFooter = [this](float x, float y) {
        run("tap " + std::to_string(x) + " " + std::to_string(y + hud()->GetBottomLayer()->getPositionY()));
        wait(1.0f);
    };
    auto fromSettings = [&](const char* button) {
        tapFooter(170, -406);
        run(std::string("tap-text ") + button);
        wait(1.0f);
    };
    const Modal modals[] = {
        {"settings", "SettingLayer", [&] { tapFooter(170, -406); }, 1},
        {"how-to pages", "HowtoLayer", [&] { fromSettings("遊び方を見る"); }, 2},
        {"story list", "StoryListLayer", [&] { fromSettings("ストーリーを見る"); }, 2},
        {"territory list", "MapListLayer", [&] { tapFooter(-170, -406); }, 1},
        {"album", "CustomerListLayer", [&] { tapFooter(-170, -320); }, 1},
    };
    auto close = [&](const Modal& m) {
        for (int i = 0; i < m.backs; ++i) {
            run("key back");
            wait(1.0f);
        }
    };
    enterWith(1000000, 1, 1, 1800000000, [](bf::Store& s) {
        s.setBool("KEY_TUTORIAL_MAP_LIST", false);
        s.setBool("TUTORIAL_CUSTOMER_LIST", false);
    });
    for (const Modal& m : modals) {
        for (const WindowShape& shape : {kShapes[0], kShapes[1], kShapes[2]}) {
            const std::string what = std::string(m.name) + ", " + shape.name;
            resize(kShapes[3]);
            m.open();
            ASSERT_FALSE(nodesOfType(m.type).empty()) << what;
            resize(shape);
            frames(2);
            const auto relaid = LabelPlaces(session());
            close(m);
            ASSERT_TRUE(nodesOfType(m.type).empty()) << what;
            m.open();
            ExpectSamePlaces(LabelPlaces(session()), relaid, what, 4);
            close(m);
        }
    }
}

// The desktop's own dialogs (here an alert over the office) stay centred on
// a resized window, as one opened at the new size is.
TEST_F(RelayoutTest, DesktopDialogsStayCentredOnTheNewScreen) {
    enterOffice();
    for (const WindowShape& shape : kShapes) {
        resize(kShapes[3]);
        ShareUtils::ShowAlert("秘書", "テストのお知らせ");
        frames(2);
        resize(shape);
        frames(2);
        const auto relaid = LabelPlaces(session());
        run("answer ok");
        ShareUtils::ShowAlert("秘書", "テストのお知らせ");
        frames(2);
        const auto fresh = LabelPlaces(session());
        run("answer ok");
        for (const char* text : {"秘書", "テストのお知らせ", "OK"}) {
            ASSERT_TRUE(relaid.count(text) && fresh.count(text)) << shape.name << ": " << text;
            EXPECT_NEAR(relaid.at(text).x, fresh.at(text).x, 0.01f) << shape.name << ": " << text;
            EXPECT_NEAR(relaid.at(text).y, fresh.at(text).y, 0.01f) << shape.name << ": " << text;
        }
    }
}

}  // namespace
