// EscapeCity.cpp - the escape notice of a fled debtor.
#include "lending/EscapeCity.h"

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/ui/menu.h"
#include "lending/TownScene.h"
#include "platform/AdUtils.h"
#include "state/Common.h"
#include "state/Models.h"
#include "state/SoundManager.h"
#include "ui/BackKey.h"
#include "ui/CustomButton.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {
// Shows a modal notice over the town with a dimmed backdrop, a splash, two clipped pictures of the
// debtor and a way back. create() and init() build the backdrop, the button and the input
// handling; SetCharaName() then adds the splash, title and pictures, which depend on the key. The
// button, a tap anywhere and the back key all end in buttonBackCityCallback(), where m_Closed lets
// only the first one through.
constexpr uint8_t kDimmerOpacity = 128;
constexpr float kDimmerFade = 0.3f;
// Multiplied by the screen's aspect ratio before use: a ratio of 1.2 puts the button at -444.
constexpr float kButtonY = -370.0f;
const Vec2 kSplashPos(0, 30);
const Vec2 kTitlePos(0, 280);
const Vec2 kSharpPos(50, 20);
constexpr float kSharpRotation = 10.0f;
constexpr float kBlurRotation = 12.0f;
constexpr float kPictureScale = 0.9f;
const Vec2 kShakeAmplitude(10, 10);
constexpr int kShakeRate = 30;
constexpr float kShakeSeconds = 0.2f;
}  // namespace

// Returns null when init() fails. Otherwise the notice is autoreleased, so the caller has to add
// it to a parent to keep it.
EscapeCity* EscapeCity::create() {
    auto* notice = new EscapeCity();
    if (!notice->init()) {
        delete notice;
        return nullptr;
    }
    notice->autorelease();
    return notice;
}

bool EscapeCity::init() {
    if (!Layer::init()) return false;
    const float a = ScreenAspectRatio();

    m_Dimmer = CreateModalBackdrop();
    m_Dimmer->runAction(FadeTo::create(kDimmerFade, kDimmerOpacity));
    addChild(m_Dimmer, 0);
    // 街に戻る lies over the town's footer: its buttons stay hidden under it.
    m_FooterCover = UILayer::CreateFooterCover(kDimmerOpacity);
    // The cover already carries the dimmer's opacity in its look, so the node itself fades from 0
    // to full 255, in the same time as the dimmer.
    m_FooterCover->setOpacity(0);
    m_FooterCover->runAction(FadeTo::create(kDimmerFade, 255));
    addChild(m_FooterCover, 0);

    auto* back = MenuItemImage::create("back_city.png", "back_city_tap.png",
                                       [this](Ref* sender) { buttonBackCityCallback(sender); });
    m_Menu = Menu::create({back});
    m_Menu->alignItemsHorizontally();
    m_Menu->setPosition(Vec2(0, kButtonY * a));
    // Reads the ratio afresh instead of capturing a, which would be stale once the screen has
    // changed.
    m_Menu->setRelayout([](Node* self) { self->setPosition(Vec2(0, kButtonY * ScreenAspectRatio())); });
    addChild(m_Menu, 1);

    // A tap anywhere closes the notice.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The second tap of a double tap that closed it does not reach the town.
    listener->setModalBarrier(true);
    // Claiming the touch here is what lets onTouchEnded follow and close the notice.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { buttonBackCityCallback(nullptr); };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, this);
    CloseOnBackKey(this, [this] { buttonBackCityCallback(nullptr); });

    PlaySE(SE_THREAT_ESCAPE);
    return true;
}

// Call it once per notice: every call adds a new set of sprites on top of the last.
void EscapeCity::SetCharaName(const std::string& key) {
    auto* violet = Sprite::create("escape_violet_bg.png");
    violet->setPosition(kSplashPos);
    addChild(violet, 1);
    m_BlackBg = Sprite::create("escape_black_bg.png");
    m_BlackBg->setPosition(kSplashPos);
    addChild(m_BlackBg, 1);
    m_Text = Sprite::create("escape_text.png");
    m_Text->setPosition(kTitlePos);
    addChild(m_Text, 3);

    // The stencil is a second copy of the black splash: a node has one parent.
    auto* stencil = Sprite::create("escape_black_bg.png");
    stencil->setPosition(kSplashPos);
    ClippingNode* clip = ClippingNode::create(stencil);
    // Not inverted, so the pictures show inside the splash's shape and are cut off outside it.
    clip->setInverted(false);
    clip->setAlphaThreshold(0);
    addChild(clip, 2);

    Utils()->ScreenVibration(kShakeAmplitude, kShakeRate, kShakeSeconds);

    const std::string picture = "real_" + key + "_happy.png";
    // Both pictures are checked for null, so a key without an image still leaves a notice that
    // opens and closes.
    if (CustomButton* blurred = CustomButton::create(picture)) {
        const Size size = getContentSize();
        // Positions count from the centre, so half the size leads to the corner: 640 by 1136 gives
        // (-420, -398).
        blurred->setPosition(Vec2(-0.5f * size.width - 100, -0.5f * size.height + 170));
        // Kept in the screen's lower left corner when the screen changes.
        blurred->setRelayout([](Node* self) {
            const Size screen = Director::shared().getVisibleSize();
            self->setPosition(Vec2(-0.5f * screen.width - 100, -0.5f * screen.height + 170));
        });
        blurred->setRotation(kBlurRotation);
        blurred->setScale(kPictureScale);
        clip->addChild(blurred);
    }
    m_Chara = Sprite::create(picture);
    if (m_Chara) {
        m_Chara->setPosition(kSharpPos);
        m_Chara->setRotation(kSharpRotation);
        m_Chara->setScale(kPictureScale);
        // Added to the clip after the blurred copy, so the sharp one is drawn in front.
        clip->addChild(m_Chara);
    }
}

void EscapeCity::buttonBackCityCallback(Ref*) {
    // The button and the touch listener both see the same tap: close once.
    if (m_Closed) return;
    // Raised first, because the notice stays alive until the action below runs and more input can
    // arrive before that.
    m_Closed = true;
    TownScene::PlayTownBGM();
    AdUtils::ShowHeaderAd(1);
    // Removal waits for an action because this call may come from the notice's own button or
    // listener, which should not vanish while still running. The reference keeps the notice alive
    // while removeFromParent() works on it.
    RefPtr<EscapeCity> keep(this);
    runAction(CallFunc::create([keep] { keep->removeFromParent(); }));
}
