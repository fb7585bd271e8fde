// MapListLayer.h - the modal territory list ("シマ一覧") over the office, the
// town or the opening event.
//
// One panel per territory (MapContents) in a vertical scroll view, the
// player's money under "軍資金", a button that buys the next territory (or,
// once all six are owned, the ending) and a close button. The list carries
// out a confirmed purchase: the store takes the new balance and the new level
// (or the cleared flag) at once, then the scene moves on to the story chapter
// of the purchase. After a panel has paid a return or taken an investment the
// list counts its money label up or down over about a second; the store
// already holds the result, only the label counts.
//
// In tutorial mode (the opening event) the close button is grey and does
// nothing, so the first territory has to be bought.
#pragma once

#include <vector>

#include "engine/scene/node.h"
#include "state/MapData.h"

namespace bf {
class Label;
class Menu;
class MenuItemImage;
class ScrollView;
class Sprite;
}  // namespace bf
class MapContents;
class Popup_MapBuy;
class TutorialLayer;
class UILayer;

class MapListLayer : public bf::Layer {
public:
    // Panels: the six territories and the ending slot.
    static constexpr int kPanelSlots = kMapAreaCount + 1;
    // View height on 16:9 and taller screens; squarer screens shrink it by their aspect.
    static constexpr float kViewHeight = 800.0f;

    // Builds the list, adds it to `parent` (the HUD) and returns it.
    static MapListLayer* create(bf::Node* parent, UILayer* hud);
    ~MapListLayer() override;
    const char* typeName() const override { return "MapListLayer"; }

    // The view height of the list built last.
    static float GetViewHeight();

    // Disables the close button and greys it out: the first territory must be bought.
    void SetTutorialMode();
    // The buy button: opens the purchase pop-up for the next territory or the ending.
    void buyMapCallBack();
    // The close button.
    void closeButtonCallback(bf::Ref* sender);
    // One frame of the label's count after a return / an investment.
    void UpdateReturnMoneyAnime(float dt);
    void UpdateInvestedMoneyAnime(float dt);
    // The invisible header and footer buttons: they only take the taps.
    void dummy();

    void update(float dt) override;

    // --- what tests and the tutorial read ---
    int GetOwnedCount() const { return m_OwnedCount; }
    MapContents* GetPanel(int index) const { return index >= 0 && index < kPanelSlots ? m_Panels[index] : nullptr; }
    Popup_MapBuy* GetPopup() const { return m_Popup; }
    bf::Menu* GetCloseMenu() const { return m_CloseMenu; }
    bf::Sprite* GetHeader() const { return m_Header; }
    bf::MenuItemImage* GetCloseButton() const { return m_CloseButton; }
    bf::MenuItemImage* GetBuyButton() const { return m_BuyButton; }
    bf::Label* GetMoneyLabel() const { return m_MoneyLabel; }
    bf::ScrollView* GetScrollView() const { return m_ScrollView; }
    long long GetShownMoney() const { return m_ShownMoney; }
    bool IsTutorialMode() const { return m_TutorialMode; }
    // True once a purchase has sent the game on to its story chapter.
    bool IsPurchased() const { return m_Purchased; }

protected:
    MapListLayer() = default;
    bool initWithParent(bf::Node* parent, UILayer* hud);

private:
    // The view's height and the list's resting place for this screen.
    void fitToScreen();
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
    void buildPanels();
    void addBuyButton(MapContents* panel, const std::string& caption, long long price);
    void buildHeaderAndFooter();
    // Starts counting the label after a collection (true) or an investment.
    // Returns false when there was nothing to count.
    bool startCount(int index, bool collect);
    void countStep(float dt, bool collect);
    void showMoney();
    // Runs an accepted purchase.
    void purchase();
    // The list's one-time explanation (TutorialLayer of type 12).
    void openTutorialOverlay();
    bool isTutorialOverlayFinished() const;

    bf::Node* m_Parent = nullptr;  // not owned
    UILayer* m_Hud = nullptr;      // not owned
    bf::Dimmer* m_Backdrop = nullptr;
    bf::Menu* m_CloseMenu = nullptr;
    bf::Sprite* m_Header = nullptr;
    bf::Sprite* m_Footer = nullptr;
    // What is placed on the view's top edge (the header and its texts).
    std::vector<bf::Node*> m_HeaderParts;
    bf::MenuItemImage* m_CloseButton = nullptr;
    bf::MenuItemImage* m_BuyButton = nullptr;
    MapContents* m_Panels[kPanelSlots] = {};
    int m_OwnedCount = 0;
    Popup_MapBuy* m_Popup = nullptr;
    bf::ScrollView* m_ScrollView = nullptr;
    bf::Label* m_MoneyLabel = nullptr;
    long long m_ShownMoney = 0;
    long long m_Remaining = 0;
    long long m_Change = 0;
    bool m_CountCollect = true;                // the running count adds (collection) or takes (investment)
    TutorialLayer* m_TutorialLayer = nullptr;  // the one-time explanation, while it shows
    float m_RestY = 0;                         // where the list rests (raised on squarer screens)
    bool m_TutorialMode = false;
    bool m_Closing = false;
    bool m_Purchased = false;
};
