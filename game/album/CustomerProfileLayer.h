// CustomerProfileLayer.h - the profile page of one customer type, opened from
// a photo of the album or from the loan offer's dictionary button: portrait,
// name and home territory, the two five-star ratings (rarity and money held),
// the player's record with the type and its description in a scrolling panel.
//
// The page writes nothing to the store; it removes itself when closed and
// gives the album its dimming back at once.
#pragma once

#include "engine/scene/node.h"

namespace bf {
class Sprite;
}

class CustomerListLayer;

class CustomerProfileLayer : public bf::Layer {
public:
    // `album` may be null (the loan offer's profile); `type` is 0 … 28.
    static CustomerProfileLayer* create(CustomerListLayer* album, int type);
    ~CustomerProfileLayer() override;
    const char* typeName() const override { return "CustomerProfileLayer"; }
    bool initWithType(CustomerListLayer* album, int type);

    // (Re)builds the page's content.
    void MakeProfile();
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
    void closeButtonCallback();

    // Height of the description box for `characters` characters: 40 per full
    // 18 characters, plus 40.
    static float DescriptionHeight(int characters);
    // The whole part of (returns / appearances) x 100 in single precision.
    static int SuccessRate(int returnNum, int appearCount);

    int getType() const { return type; }
    // The mark shown while more of the record lies below the view.
    bf::Sprite* getMoreBelowMark() const { return moreBelow; }

private:
    CustomerListLayer* album = nullptr;
    int type = 0;
    bf::Sprite* backdrop = nullptr;
    bf::Node* content = nullptr;
    bf::Sprite* moreBelow = nullptr;
};
