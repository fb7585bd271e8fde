// Popup_Review.h - asks a player who has become rich for a store review.
//
// The request is made once per installation: building the pop-up records it
// as done at once, before any answer, so neither button, nor closing the app
// while it shows, brings it back.
#pragma once

#include "ui/Popup.h"

class Popup_Review : public Popup {
public:
    // Seconds between the review button and the end of the closing.
    static constexpr float kReviewCloseDelay = 2.0f;

    static Popup_Review* create();
    ~Popup_Review() override = default;
    const char* typeName() const override { return "Popup_Review"; }

    void positivePushCalback(bf::Ref* sender);
    void negativePushCallback(bf::Ref* sender) override;

private:
    Popup_Review() = default;
    bool init() override;
};
