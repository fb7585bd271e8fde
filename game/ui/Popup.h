// Popup.h - base of the modal pop-ups: a darkening veil, a content layer with
// the pop-up picture that zooms in, a barrier that swallows touches, and the
// finished/accepted flags the owner polls before removing it. The back key
// gives the pop-up's negative answer, as its cancel button does.
#pragma once

#include <string>

#include "engine/scene/node.h"
#include "ui/CustomLayer.h"

namespace bf {
class Label;
class Sprite;
}  // namespace bf

class Popup : public bf::Layer {
public:
    ~Popup() override = default;
    const char* typeName() const override { return "Popup"; }

    // Builds the frame; subclasses call it first, then add to `content`.
    bool init() override;
    // Marks the closing animation as over; scheduled by the closing code.
    void FinishClose(float dt);
    // The negative answer (the cancel button's handler, also run by the back
    // key): closes with accepted false. Subclasses add their sound and checks.
    virtual void negativePushCallback(bf::Ref* sender);

    bool finished = false;  // the owner may remove the pop-up now
    bool accepted = false;  // the player chose the positive answer

    // True once the closing has started (a second close changes nothing).
    bool isClosing() const { return closing; }

protected:
    // The closing every subclass runs from its buttons: the content shrinks and
    // fades in 0.3 s, the veil fades, and `finished` follows after `delay`.
    // Only the first call acts.
    void Close(bool positive, float delay = 0.3f);
    // The pop-up's message: centred black bold lines hanging from `topCentre`
    // of the content.
    bf::Label* AddMessage(const std::string& text, float size, float lineHeight, bf::Vec2 topCentre);

    bf::Dimmer* veil = nullptr;
    CustomLayer* content = nullptr;

private:
    bool closing = false;
};
