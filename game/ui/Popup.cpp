// Popup.cpp - the common frame of modal pop-ups.
#include "ui/Popup.h"

#include <algorithm>

#include "engine/scene/action.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "state/GameLook.h"
#include "ui/BackKey.h"
#include "ui/ModalBackdrop.h"

using namespace bf;

bool Popup::init() {
    finished = false;
    accepted = false;
    closing = false;
    if (!Layer::init()) return false;

    // Owners are centred layers, so this layer's origin, and the (0, 0) of
    // the content and the veil, is the centre of the screen.
    content = CustomLayer::create();
    content->setPosition(Vec2(0, 0));
    addChild(content, 1);

    veil = CreateModalBackdrop();
    // The wait of 0.2 s plus the fade of 0.3 s ends at 0.5 s, together with the content's zoom, so
    // the screen is fully darkened just as the pop-up reaches full size.
    veil->runAction(Sequence::create(DelayTime::create(0.2f), FadeTo::create(0.3f, 128)));
    addChild(veil, 0);

    content->addChild(Sprite::create("popup_bg.png"));
    // Scale and opacity are set on the whole layer, so whatever a subclass adds after this call
    // zooms in with the frame.
    content->setScale(0);
    content->setOpacity(0);
    content->runAction(
        Spawn::create(Ease::create(EaseKind::ExponentialIn, ScaleTo::create(0.5f, 1.0f)), FadeTo::create(0.5f, 255)));

    SwallowTouchesUnder(this);
    // The call is virtual, so a subclass's override answers the back key too.
    CloseOnBackKey(this, [this] { negativePushCallback(nullptr); });
    return true;
}

void Popup::FinishClose(float) { finished = true; }

void Popup::negativePushCallback(Ref*) { Close(false); }

void Popup::Close(bool positive, float delay) {
    // A second tap during the closing can neither change `accepted` nor schedule another finish.
    if (closing) return;
    closing = true;
    // A close within the first 0.5 s would otherwise leave the opening zoom and fade working
    // against the closing ones. The content jumps to full size first, so the shrink starts from
    // the same state every time.
    content->stopAllActions();
    content->setScale(1);
    content->setOpacity(255);
    content->runAction(
        Spawn::create(Ease::create(EaseKind::In, ScaleTo::create(0.3f, 0.0f), 0.2f), FadeTo::create(0.3f, 0)));
    veil->stopAllActions();
    veil->runAction(FadeOut::create(0.3f));
    accepted = positive;
    // `accepted` is already valid here, while `finished` waits for `delay`; a delay under 0.3 s
    // lets the owner remove the pop-up before it has faded out.
    scheduleOnce([this](float dt) { FinishClose(dt); }, delay, "FinishClose");
}

bf::Label* Popup::AddMessage(const std::string& text, float size, float lineHeight, bf::Vec2 topCentre) {
    bf::Label* label = bf::Label::createWithTTF(text, kFontBold, size);
    label->setAlignment(bf::TextHAlignment::Center);
    label->setAnchorPoint(bf::Vec2(0.5f, 1.0f));
    label->setPosition(topCentre);
    label->setTextColor(bf::Color4B(0, 0, 0, 255));
    label->setLineHeight(lineHeight);
    content->addChild(label);
    return label;
}
