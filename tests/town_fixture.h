// town_fixture.h - helpers for tests that play in the town: a store with
// ledger slots, the town scene on screen, its walkers and the collection
// dialog.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/store/store.h"
#include "engine/ui/menu.h"
#include "game_fixture.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownHuman.h"
#include "lending/TownScene.h"
#include "platform/DesktopActivity.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "ui/UILayer.h"

class TownTest : public GameTest {
protected:
    // The wall clock the tests start at.
    static constexpr int64_t kNow = 1800000000;
    // Where a walker is parked to be tapped: above every walking path.
    static constexpr float kTapSpotY = 330;

    struct Loan {
        int slot;
        int secondsAgo;  // the repayment clock started this long before kNow
        int money;
        int type;
    };

    // A store with the given tutorial state, money and ledger (the
    // outstanding-loan count matches the ledger); territories 0..area owned.
    void prepareTown(const std::vector<Loan>& loans, long long money = 1000000, int tutorial = 10, int area = 0) {
        loans_ = loans;
        money_ = money;
        tutorial_ = tutorial;
        preparePlayer(money, tutorial, [&](bf::Store& s) {
            for (int owned = 0; owned <= area; ++owned) s.setInt("KEY_MAP_LEVEL" + std::to_string(owned), 1);
            s.setInt("KEY_LOAN_ABOVE", 0);
            s.setInt("KEY_LOAN_BELOW", int(loans.size()));
            for (const Loan& l : loans) {
                const std::string n = std::to_string(l.slot);
                s.setInt("KEY_BORROWD_TIME" + n, int(kNow - l.secondsAgo));
                s.setInt("KEY_BORROWD_MONEY" + n, l.money);
                s.setInt("KEY_BORROWD_TYPE" + n, l.type);
            }
        });
    }

    // Launches on the prepared store and shows a fresh town.
    void enterTown(bool useGL = false, uint32_t seed = 1) {
        launch(useGL, kNow, seed);
        passSplash();
        restorePrepared();
        showTown();
    }

    // The office the boot leads to restarts an unfinished tutorial (and
    // empties the ledger); put the prepared state back before the town.
    void restorePrepared() {
        if (tutorial_ == TUTORIAL_FINISHED) return;
        SaveData* save = Singleton<SaveData>::GetInstance();
        DebtorData* debtors = Singleton<DebtorData>::GetInstance();
        save->SetTutorialType(TUTORIAL_TYPE(tutorial_));
        save->SetMoney(money_);
        save->SetLoan((long long)loans_.size());
        debtors->ClearBorrowdPersons();
        for (const Loan& l : loans_) {
            debtors->borrowdPersons[l.slot].time = int(kNow - l.secondsAgo);
            debtors->borrowdPersons[l.slot].money = l.money;
            debtors->borrowdPersons[l.slot].type = l.type;
        }
        debtors->SaveBorrowdList();
    }

    void showTown() {
        bf::Director::shared().replaceScene(TownScene::createScene());
        frames(2);
        ASSERT_NE(town(), nullptr) << tree();
    }

    TownScene* town() {
        auto nodes = nodesOfType("TownScene");
        return nodes.empty() ? nullptr : static_cast<TownScene*>(nodes[0]);
    }
    UILayer* hud() { return town() ? town()->GetHud() : nullptr; }

    // Walkers in slot order.
    std::vector<TownHuman*> walkers() {
        std::vector<TownHuman*> out;
        if (!town()) return out;
        for (bf::Node* n : town()->getChildren())
            if (auto* h = dynamic_cast<TownHuman*>(n)) out.push_back(h);
        std::sort(out.begin(), out.end(), [](TownHuman* a, TownHuman* b) { return a->GetSlot() < b->GetSlot(); });
        return out;
    }
    TownHuman* walkerOfSlot(int slot) {
        for (TownHuman* h : walkers())
            if (h->GetSlot() == slot) return h;
        return nullptr;
    }

    // Taps the middle of a walker, first parked where no other walker can
    // be (above the walking area), so the tap cannot hit a neighbour.
    void tapWalker(TownHuman* h) {
        ASSERT_NE(h, nullptr);
        const bool walking = h->getNumberOfRunningActions() > 0;
        h->stopAllActions();
        h->setPosition(bf::Vec2(0, kTapSpotY));
        if (walking) h->runAction(bf::MoveBy::create(60.0f, bf::Vec2(0, 0)));  // keeps it "walking"
        const bf::Vec2 p = session().centreOf(h);
        run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
    }

    // The open collection dialog, if any.
    ThreatenEvent* dialog() {
        auto nodes = nodesOfType("ThreatenEvent");
        return nodes.empty() ? nullptr : static_cast<ThreatenEvent*>(nodes[0]);
    }

    // Taps due walkers one after another until one refuses; returns its slot
    // (-1 when all of them paid).
    int tapUntilRefusal() {
        for (TownHuman* h : walkers()) {
            if (!h->isDue()) continue;
            const int slot = h->GetSlot();
            tapWalker(h);
            frames(1);
            if (dialog()) return slot;
        }
        return -1;
    }

    // From the letters to the choice: waits for the tap prompt, opens the
    // dialog, shows the whole excuse at once and lets the buttons rise.
    void reachChoice() {
        ThreatenEvent* d = dialog();
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 120 && d->GetPhase() == ThreatenEvent::PHASE_INTRO; ++i) frames(1);
        ASSERT_EQ(d->GetPhase(), ThreatenEvent::PHASE_WAIT_TAP);
        run("tap 0 0");
        frames(40);
        readTutorialLines();  // during the tutorial the secretary explains first
        run("tap 0 -190");    // the text window shows the rest of the excuse
        for (int i = 0; i < 120 && d->GetPhase() != ThreatenEvent::PHASE_CHOICE; ++i) frames(1);
        ASSERT_EQ(d->GetPhase(), ThreatenEvent::PHASE_CHOICE);
        frames(30);  // the menu has risen
    }

    // Taps the threaten button and waits for the success banner to pass.
    void threaten() {
        ThreatenEvent* d = dialog();
        const bf::Vec2 p = session().centreOf(d->GetThreatenItem());
        run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
        frames(70);
        readTutorialLines();  // the lesson's next lines, while the tutorial runs
    }
    void collect() {
        const bf::Vec2 p = session().centreOf(dialog()->GetCollectItem());
        run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
        frames(60);
    }
    std::vector<Loan> loans_;
    long long money_ = 0;
    int tutorial_ = TUTORIAL_FINISHED;

    int slotType(int slot) { return Singleton<DebtorData>::GetInstance()->borrowdPersons[slot].type; }
};
