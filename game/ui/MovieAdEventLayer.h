// MovieAdEventLayer.h - the secretary's offer of a reward video, shown over
// the HUD. In the office the reward is a sum of money ("賄賂") that grows with
// the territories owned; in the town every debtor can be collected at once.
//
// The layer only asks, plays the video through the activity and records the
// outcome in `reward` and `finished`; the HUD that opened it polls them, pays
// out and removes the layer. The outcome is decided once: a cancel, a video
// that cannot be played or the first answer of the video ends the offer, and
// any later answer (a second "watched", a video answer after the layer is
// gone) changes nothing.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace bf {
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace bf
class TextWindow;

class MovieAdEventLayer : public bf::Layer {
public:
    // Outcome values of `reward` besides a positive amount of yen.
    static constexpr int kRewardNone = -1;
    static constexpr int kRewardCollectAll = 0;

    // kind 0: money offer; any other value: collect-from-everyone offer.
    static MovieAdEventLayer* create(int kind);
    ~MovieAdEventLayer() override;
    const char* typeName() const override { return "MovieAdEventLayer"; }

    // The money offered for a last owned territory 0-5.
    static int MoneyRewardFor(int areaIndex);
    // The secretary's picture for a last owned territory 0-5.
    static const char* SecretaryPictureFor(int areaIndex);

    void buttonYesCallback(bf::Ref* sender);
    void buttonNoCallback(bf::Ref* sender);
    // The activity's answer: whether the video was watched to the end.
    static void movieAdFinishCallback(bool watched);

    // The live offer, if any (the video's answer reaches it through this).
    static MovieAdEventLayer* _mine;

    int collectOffer = 0;
    int areaIndex = 0;
    int reward = 0;  // kRewardNone, kRewardCollectAll or the yen to pay
    bool finished = false;

    TextWindow* getTextWindow() const { return window; }
    bf::MenuItemImage* getWatchButton() const { return watchButton; }
    const std::string& getSecretaryPicture() const { return secretaryPicture; }
    // True once the secretary has faded in and the offer is written out.
    bool isOfferShown() const { return offerShown; }

private:
    MovieAdEventLayer() = default;
    bool initWithKind(int kind);
    // The secretary is in: the buttons rise and the offer is written out.
    void showOffer();
    // Ends the offer with `result`; false (and nothing changes) when it is over already.
    bool finish(int result);

    int moneyAmount = 0;      // what a money offer pays, fixed when built
    float raise = 0;          // how far the screen's parts sit above their design places
    float rowHalfHeight = 0;  // half the height of the button row
    bool offerShown = false;
    bool waitingForVideo = false;
    std::string secretaryPicture;
    bf::Sprite* secretary = nullptr;
    TextWindow* window = nullptr;
    bf::Menu* buttonMenu = nullptr;
    bf::MenuItemImage* watchButton = nullptr;
};
