// Popup_Review.cpp - the review request: panel, the two answers, and the
// once-per-installation record.
#include "office/Popup_Review.h"

#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "state/GameLook.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "ui/CaptionedButton.h"

using namespace bf;

namespace {
// Shows a one-time request for a store review with two answers. Building the panel also writes the
// saved flags that retire the request, so the button handlers only close the pop-up, and the
// review button opens the review page as well. Both handlers ignore taps once closing has begun.
constexpr float kTextSize = 30;
constexpr float kTextLineHeight = 35;
constexpr float kRefuseSize = 32;
const Vec2 kPicturePos(0, 150);
const Vec2 kRibbonPos(0, 28);
const Vec2 kTextPos(0, 10);
const Vec2 kReviewPos(0, -130);
const Vec2 kRefusePos(0, -220);
const Color4B kRefuseColor(200, 200, 200, 255);
}  // namespace

Popup_Review* Popup_Review::create() {
    auto* popup = new Popup_Review();
    // The pop-up joins the autorelease pool only after init succeeds, so a failed one is deleted
    // directly here.
    if (!popup->init()) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool Popup_Review::init() {
    if (!Popup::init()) return false;

    content->addChild(Sprite::create("territory_popup_bg.png"));
    Sprite* picture = Sprite::create("img_review.png");
    picture->setPosition(kPicturePos);
    content->addChild(picture);
    // The sheet is blank; this pop-up's own ribbon lies under its picture.
    Sprite* ribbon = Sprite::create("ribbon_review.png");
    ribbon->setPosition(kRibbonPos);
    content->addChild(ribbon);

    AddMessage("このゲームを少しでも満足いただけたら\nレビューのご協力をお願いします♡", kTextSize, kTextLineHeight,
               kTextPos);

    auto* review = MenuItemImage::create("review.png", "review_tap.png", [this](Ref* r) { positivePushCalback(r); });
    Menu* reviewMenu = Menu::create({review});
    reviewMenu->setPosition(kReviewPos);
    content->addChild(reviewMenu, 1);

    // The caption button's callback takes no sender, so null is passed; the handler never reads
    // it.
    Menu* refuseMenu = MakeCaptionedButton("button_negative.png", "button_negative_tap.png",
                                           {"つまらない･･･", kRefuseSize, kRefuseColor, kBlack},
                                           [this] { negativePushCallback(nullptr); });
    refuseMenu->setPosition(kRefusePos);
    content->addChild(refuseMenu, 1);

    // Asked once per installation, whatever the answer.
    SaveData* save = Singleton<SaveData>::GetInstance();
    // Written last, so a failed base init returns earlier and does not use up the single request.
    save->setReviewFinished(true);
    save->setReviewPopupMake(false);
    return true;
}

void Popup_Review::positivePushCalback(Ref*) {
    if (isClosing()) return;
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
    // Closing starts before the review page is requested, so a second tap is stopped by the check
    // above. The longer delay of 2 seconds applies to this answer only.
    Close(true, kReviewCloseDelay);
    ShareUtils::ShowMarketReview(PlatformSettings::kMakerWebPageUrl);
}

void Popup_Review::negativePushCallback(Ref*) {
    if (isClosing()) return;
    // Nothing is saved for a refusal, because `init` has already recorded the request as done.
    Close(false);
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
}
