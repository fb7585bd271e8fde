// SettingLayer.h - the settings sheet the HUD opens from its settings button:
// one scrolling sheet with the music and sound-effect volumes, the how-to
// pages, the story replay list, a share of the player's record, the store
// review page and the push-notification switch.
//
// The sheet slides in over a dim backdrop that takes every touch. While the
// how-to pages or the story list are open the sheet cannot scroll and the
// sliders do not move; the sheet polls the sub-screen's `closed` flag and
// removes it. The close button slides the sheet out and removes it and its
// backdrop from the HUD. Its window is 720 points high on the design's aspect
// and shrinks with the screen on squarer ones; there the sheet rises just
// enough to keep its close button clear of the footer banner.
//
// The sheet is taller than its window, so the window shows where it is: a
// scroll bar along its right edge, and a pulsing down mark above the footer
// while rows lie below. The desktop's page keys (arrow keys, mouse wheel)
// scroll it by one row while no sub-screen is open.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace bf {
class DrawNode;
class Label;
class ScrollView;
class Slider;
class Sprite;
}  // namespace bf
class HowtoLayer;
class StoryListLayer;

class SettingLayer : public bf::Layer {
public:
    // Visible height of the sheet's window on the design's aspect or taller.
    static constexpr float kWindowHeight = 720.0f;
    // Where the sheet rests, from the centre of the screen.
    static constexpr float kRestY = 30.0f;

    // Builds the sheet for `parent` (the HUD), adds it and its backdrop to it
    // and starts the slide-in.
    static SettingLayer* create(bf::Node* parent);
    ~SettingLayer() override;
    const char* typeName() const override { return "SettingLayer"; }

    // The window's height on this screen.
    static float WindowHeight();
    // The label of the push switch for the saved state, as the sheet first shows it.
    static const char* PushLabelOnOpening(bool pushEnabled);
    // The label after a press has switched push to `pushEnabled`.
    static const char* PushLabelAfterToggle(bool pushEnabled);

    void TutorialButtonCallback(bf::Ref* sender);
    void StoryButtonCallback(bf::Ref* sender);
    void ShareButtonCallback(bf::Ref* sender);
    void ReviewButtonCallback(bf::Ref* sender);
    void PushEnableButtonCallback(bf::Ref* sender);
    void closeButtonCallback(bf::Ref* sender);
    void BgmSliderMoveEvent(bf::Ref* sender, int event);
    void SeSliderMoveEvent(bf::Ref* sender, int event);

    // The activity's answer to the share button's service chooser.
    static void SelectShareServiceType_Seting(const int& service);

    void update(float dt) override;

    bf::ScrollView* getScrollView() const { return scrollView; }
    bf::Slider* getBgmSlider() const { return bgmSlider; }
    bf::Slider* getSeSlider() const { return seSlider; }
    bf::Label* getPushLabel() const { return pushLabel; }
    HowtoLayer* getHowtoLayer() const { return howtoLayer; }
    StoryListLayer* getStoryListLayer() const { return storyListLayer; }
    bf::Sprite* getHeader() const { return header; }
    bf::Sprite* getFooter() const { return footer; }
    // Where the sheet comes to rest on this screen.
    float getRestY() const { return restY; }
    bool isClosing() const { return closing; }
    // The pulsing mark that shows rows below the window; visible while there are.
    bf::Sprite* getMoreBelowMark() const { return moreBelowMark; }
    // The scroll bar's thumb, in the window's points from its bottom edge.
    float getThumbBottom() const { return thumbBottom; }
    float getThumbTop() const { return thumbTop; }

private:
    SettingLayer() = default;
    bool initWithParent(bf::Node* parent);
    void buildSheet();
    // Sizes and places the sheet's window, header, footer and scroll cues
    // for the screen, and finds where the sheet rests (restY).
    void layoutSheet(bool opening);
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
    // Freezes the sheet under an open sub-screen, or frees it again.
    void setSheetActive(bool active);
    // Puts a sub-screen at the centre of the screen, above the sheet.
    void addSubScreen(bf::Node* screen);
    void placeSubScreen(bf::Node* screen);
    // Scrolls the sheet by `rows` rows (positive: towards its end).
    void scrollByRows(int rows);
    // Redraws the scroll bar and shows or hides the down mark for the offset.
    void refreshScrollCue();

    bf::Node* parentNode = nullptr;  // the HUD; not owned
    bf::Dimmer* backdrop = nullptr;
    bf::Slider* bgmSlider = nullptr;
    bf::Slider* seSlider = nullptr;
    HowtoLayer* howtoLayer = nullptr;
    StoryListLayer* storyListLayer = nullptr;
    bf::ScrollView* scrollView = nullptr;
    bf::Label* pushLabel = nullptr;
    bf::Sprite* header = nullptr;
    bf::Sprite* footer = nullptr;
    bf::DrawNode* scrollBar = nullptr;
    bf::Sprite* moreBelowMark = nullptr;
    float thumbBottom = 0;
    float thumbTop = 0;
    float restY = kRestY;
    float closeHalfHeight = 0;  // the close button's, as drawn
    bool closing = false;
};

// Post results of the share button's post.
void SuccessPost(const int& service);
void FailPost(const int& service);
void CancelPost(const int& service);
