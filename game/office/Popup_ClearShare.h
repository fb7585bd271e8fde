// Popup_ClearShare.h - congratulates the player on a new territory and offers
// a cash bonus for telling friends on a social network.
//
// The get-money button opens the activity's service chooser and then its
// post dialog. A successful post pays the bonus through the HUD and closes the
// pop-up; a failed post closes it without bonus or message; a cancelled post
// leaves it open. A LINE post reports nothing of its own and is paid on the
// app's next return to the foreground, unless the pop-up is gone by then.
// Every answer reaches the live pop-up through `_mine`: an answer that
// arrives when no pop-up is live, or after it began closing, is ignored.
#pragma once

#include "ui/Popup.h"

class UILayer;

class Popup_ClearShare : public Popup {
public:
    // Territory indices the office celebrates (0 is in the tables but never asked for).
    static constexpr int kFirstIndex = 1;
    static constexpr int kLastIndex = 5;

    // `index` 1-5 is the territory reached; `hud` pays the bonus (not owned).
    static Popup_ClearShare* create(int index, UILayer* hud);
    ~Popup_ClearShare() override;
    const char* typeName() const override { return "Popup_ClearShare"; }

    // Bonus in yen, panel picture and posted image of a territory index 0-5.
    static int BonusFor(int index);
    static const char* PictureFor(int index);
    static const char* PostedImageFor(int index);
    // The text of the post for a territory index.
    static std::string PostTextFor(int index);

    void positivePushCalback(bf::Ref* sender);
    void negativePushCallback(bf::Ref* sender) override;

    // The activity's answers (service codes 1 Twitter, 2 Facebook, 4 LINE).
    static void selectServiceCalllback(const int& service);
    static void successPost(const int& service);
    static void faliedPost(const int& service);
    static void cancelPost(const int& service);

    // The live pop-up, if any.
    static Popup_ClearShare* _mine;

    int getIndex() const { return index; }
    // Whether the bonus has been paid (once at most).
    bool isBonusPaid() const { return bonusPaid; }

private:
    Popup_ClearShare() = default;
    bool initWithIndex(int index, UILayer* hud);

    int index = kFirstIndex;
    UILayer* hud = nullptr;
    bool bonusPaid = false;
};
