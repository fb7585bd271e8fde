// territory_fixture.h - helpers for tests of the territory list, the opening
// event and the office events: a store with territory levels, the list opened
// through the HUD's button, taps on its panels and pop-ups, and the
// secretary's text window read line by line.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "engine/ui/menu.h"
#include "office_fixture.h"
#include "territory/MapContents.h"
#include "territory/MapListLayer.h"
#include "territory/Popup_MapBuy.h"
#include "ui/ScreenAspect.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"

class TerritoryTest : public OfficeTest {
protected:
    // The secretary's text window.
    static constexpr const char* kTapWindow = "tap 0 -180";

    // Launches on a store with the tutorial over, `money`, territories 0 …
    // owned-1 at `level` and whatever `extra` writes; shows the office.
    void enterWith(long long money, int owned, int level = 1, int64_t clock = 1800000000,
                   const std::function<void(bf::Store&)>& extra = nullptr) {
        prepareStore([&](bf::Store& s) {
            s.setInt("KEY_TUTORIAL_STATE", 10);
            s.setInt("KEY_MONEY_ABOVE", int(money / 100000));
            s.setInt("KEY_MONEY_BELOW", int(money % 100000));
            for (int i = 0; i < kMapAreaCount; ++i)
                s.setInt("KEY_MAP_LEVEL" + std::to_string(i), i < owned ? level : 0);
            // The first-entry events of the territories owned have been shown.
            for (int e = 0; e < 6; ++e) s.setBool("OFFICE_FIRST_BOOT_" + std::to_string(e), false);
            // ... and so have the money milestones.
            for (const char* m : {"5000000", "10000000", "50000000", "100000000", "500000000"})
                s.setBool(std::string("MONEY_EVENT_") + m, false);
            // ... and so has the review request.
            s.setBool("ReviewPopupFinished", true);
            if (extra) extra(s);
        });
        Singleton<SaveData>::DestroyInstance();
        Singleton<DebtorData>::DestroyInstance();
        Singleton<MapData>::DestroyInstance();
        launch(useGL_, clock);
        passSplash();
        showOffice();
    }

    // Draw the frames (for screenshots).
    bool useGL_ = false;

    MapListLayer* list() {
        auto nodes = nodesOfType("MapListLayer");
        return nodes.empty() ? nullptr : static_cast<MapListLayer*>(nodes[0]);
    }
    Popup_MapBuy* popup() {
        auto nodes = nodesOfType("Popup_MapBuy");
        return nodes.empty() ? nullptr : static_cast<Popup_MapBuy*>(nodes[0]);
    }
    void tapNode(bf::Node* node) {
        ASSERT_NE(node, nullptr);
        const bf::Vec2 p = session().centreOf(node);
        run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
    }

    // Opens the list with the HUD's button and lets it slide in.
    void openList() {
        // The footer moves up on screens squarer than 16:9.
        const float lift = 568.0f - ScreenAspectRatio() * 568.0f;
        run("tap -170 " + std::to_string(-406.0f + lift));
        frames(30);
        ASSERT_NE(list(), nullptr) << "the list did not open";
        readTutorialLines();  // the first opening explains the list
    }
    // Taps the confirm button of the open pop-up once it has zoomed in, and
    // lets it close.
    void confirmPopup() {
        ASSERT_NE(popup(), nullptr);
        wait(0.6f);
        run("tap-text " + popup()->GetConfirmText());
        wait(0.4f);
        frames(2);
    }
    void cancelPopup() {
        wait(0.6f);
        run("tap-text キャンセル");
        wait(0.4f);
        frames(2);
    }
    // Drags the list up `drags` times (within the view, which is shorter on
    // squarer screens; three reach the last panels) and lets it settle.
    void scrollToBottom(int drags = 3) {
        for (int drag = 0; drag < drags; ++drag) {
            run("press 0 -150");
            for (int y = -100; y <= 250; y += 50) {
                run("move 0 " + std::to_string(y));
                frames(1);
            }
            frames(10);
            run("release 0 250");
            wait(0.5f);
        }
        wait(1.0f);
    }
    // Buy button (scrolled into view), then confirm.
    void buyNext() {
        if (list()->GetOwnedCount() >= 4) scrollToBottom();
        tapNode(list()->GetBuyButton());
        frames(1);
        confirmPopup();
    }

    // The secretary of the office, once she is in place.
    Secretary* waitForSecretary() {
        for (int i = 0; i < 120; ++i) {
            Secretary* s = office() ? office()->GetSecretary() : nullptr;
            if (s && s->state == Secretary::STATE_IN && !s->window->text.empty()) return s;
            frames(1);
        }
        return nullptr;
    }
    // Reads the window's line (a tap shows it whole, the next marks it read).
    void readLine() {
        run(kTapWindow);
        frames(2);
        run(kTapWindow);
        frames(2);
    }
    // Reads every line the secretary says until she leaves; returns them.
    std::vector<std::string> readSecretary(Secretary* s) {
        bf::RefPtr<Secretary> held(s);
        std::vector<std::string> lines;
        for (int guard = 0; guard < 20 && s->state < Secretary::STATE_LEAVING; ++guard) {
            if (s->state == Secretary::STATE_IN && !s->window->text.empty()) {
                if (lines.empty() || lines.back() != s->window->text) lines.push_back(s->window->text);
                readLine();
            } else {
                frames(10);
            }
        }
        // Her exit takes about a second; the office removes her after it.
        wait(1.2f);
        return lines;
    }

    // Epoch seconds of a local calendar time.
    static int64_t Local(int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return int64_t(std::mktime(&t));
    }
};
