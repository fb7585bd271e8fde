// office_fixture.h - helpers for tests that play in the office: a finished
// tutorial store, the office on screen, taps on the PC and the visitors.
#pragma once

#include <string>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "game_fixture.h"
#include "lending/Gang.h"
#include "office/OfficeScene.h"
#include "platform/DesktopActivity.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "ui/UILayer.h"

class OfficeTest : public GameTest {
protected:
    // Where the PC button sits, in centred points.
    static constexpr const char* kTapPc = "tap 0 35";
    // The close button of a visit once it has risen.
    static constexpr const char* kTapClose = "tap 0 -340";

    // Launches on the given store and makes sure the office is shown.
    void enterOffice(long long money = 1000000, int tutorial = 10, bool useGL = false) {
        preparePlayer(money, tutorial);
        // Models cache what they read; start each test from the store alone.
        Singleton<SaveData>::DestroyInstance();
        Singleton<DebtorData>::DestroyInstance();
        Singleton<MapData>::DestroyInstance();
        launch(useGL);
        passSplash();
        showOffice();
    }

    // Routes to a fresh office when the boot did not land in one.
    void showOffice() {
        if (!office()) {
            bf::Director::shared().replaceScene(OfficeScene::createScene());
            frames(2);
        }
        frames(2);
        ASSERT_NE(office(), nullptr) << tree();
    }

    OfficeScene* office() {
        auto nodes = nodesOfType("OfficeScene");
        return nodes.empty() ? nullptr : static_cast<OfficeScene*>(nodes[0]);
    }
    UILayer* hud() { return office() ? office()->GetHud() : nullptr; }

    // Taps the PC until a visitor is announced; returns the taps it took.
    int tapUntilKnock() {
        // Taps right after a visit has closed are held for a moment.
        while (bf::EventDispatcher::shared().isHoldingTouches()) frames(1);
        for (int i = 1; i <= 40; ++i) {
            const int before = office()->GetTapCount();
            run(kTapPc);
            closeAdCard();
            if (office()->GetTapCount() == 0 && before > 0) return i;
        }
        ADD_FAILURE() << "no visitor after 40 taps";
        return -1;
    }
};
