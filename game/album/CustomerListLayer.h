// CustomerListLayer.h - the customer album: a book of nine pages opened from
// the HUD. Page 1 is the player's lifetime record; pages 2-9 show the 29
// customer types four to a page as photo buttons: a colour photo for a type
// that has appeared (or visits every territory), a silhouette otherwise, and
// a "new.png" badge on an appeared type whose profile is still unread. A photo
// of a type that has appeared opens its profile; the photo of the type held
// back for the review reward asks for a review instead.
//
// Pages turn with the 3D page-turn effect, by the arrows, by swipes (left =
// forwards, right = back), and on the desktop by the mouse wheel and the
// arrow keys through the same path. The HUD's buttons stay inert while the
// album is open. The album removes itself from the HUD when closed. Once
// open, only the pages that can be seen are drawn.
#pragma once

#include "engine/scene/node.h"
#include "state/DebtorData.h"

namespace bf {
class Menu;
class MenuItemSprite;
class NodeGrid;
class Sprite;
}  // namespace bf

class TutorialLayer;
class UILayer;

class CustomerListLayer : public bf::Layer {
public:
    static constexpr int kPageCount = 9;
    static constexpr int kLastPage = kPageCount - 1;
    static constexpr int kPhotosPerPage = 4;

    // Builds the album and adds it to `hud`.
    static CustomerListLayer* create(UILayer* hud);
    ~CustomerListLayer() override;
    const char* typeName() const override { return "CustomerListLayer"; }
    bool initWithHud(UILayer* hud);
    void update(float dt) override;
    // The page turn draws with the depth test: it is on while the album is
    // on the screen and off however the album leaves it (closed, its scene
    // dropped by a relaunch, or destroyed open).
    void onEnter() override;
    void onExit() override;

    void closeButtonCallback();
    void photoButtonCallback();
    void arrowLeftButtonCallback();
    void arrowRightButtonCallback();
    // The answer of the review alert: above 0 accepts.
    static void ReviewCheckAlertCallback(int answer);

    // The customer type in `slot` (0-3) of `page` (1-8), or -1 for none.
    static int TypeInSlot(int page, int slot);

    int getCurrentPage() const { return currentPage; }
    bf::Node* getBackdrop() const { return backdrop; }
    // Whether page k (0-8) is drawn now: all of them while the album opens,
    // then the page on top and the pages a turn shows.
    bool isPageInView(int k) const;
    bool isArrowLeftShown() const;
    bool isArrowRightShown() const;
    bool hasNewBadge(int type) const { return newBadges[type] != nullptr; }

    // Set by the profile page it opens, cleared when that page closes.
    bool profileOpen = false;
    // Set when the player accepts the review request.
    static bool _checkReview;

private:
    void buildRecordPage(bf::Node* page);
    void buildCustomerPage(bf::Node* page, int pageIndex);
    void addPageFrame(bf::Node* page, int pageIndex);
    bool anyPageTurning() const;
    void showPagesInView();
    void showTutorial();

    UILayer* hud = nullptr;
    int currentPage = 0;
    bf::NodeGrid* pages[kPageCount] = {};
    bf::Node* backdrop = nullptr;  // the veil over the screen below (a dimmer)
    bool opened = false;           // the opening's pages have all unfolded
    bf::Vec2 lastTouchPoint;
    TutorialLayer* tutorial = nullptr;
    bf::MenuItemSprite* lockedPhoto = nullptr;
    bf::Sprite* newBadges[DebtorData::kDebtorTypeCount] = {};
    bf::Menu* arrowLeft = nullptr;
    bf::Menu* arrowRight = nullptr;
};
