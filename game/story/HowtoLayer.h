// HowtoLayer.h - the short manual opened from the settings sheet: four pages,
// each a picture with a title above and an explanation below, turned by
// swiping, with one dot per page and a close button. The desktop's page keys
// (arrow keys, mouse wheel) turn the pages the same way a swipe does.
//
// An opaque backdrop takes every touch, so the sheet below never reacts while
// the pages are shown. The close button only raises `closed`; the owner polls
// it and removes the layer.
#pragma once

#include "engine/scene/node.h"

namespace bf {
class DrawNode;
class Label;
class PageView;
}  // namespace bf

class HowtoLayer : public bf::Layer {
public:
    static constexpr int kPageCount = 4;

    static HowtoLayer* create();
    const char* typeName() const override { return "HowtoLayer"; }
    bool init() override;

    void pageChangeCallback(bf::Ref* sender, int event);
    void closeButtonCallback();

    bool closed = false;
    int getShownPage() const { return shownPage; }
    bf::PageView* getPageView() const { return pageView; }
    bf::Label* getTitleLabel() const { return titleLabel; }
    bf::Label* getTextLabel() const { return textLabel; }
    // Opacity 0-1 of the dot of `page` as last drawn.
    float getDotAlpha(int page) const;

private:
    void drawDots(int litPage);
    // Turns `step` pages on (negative: back), within the first and last page.
    void turnPage(int step);

    int shownPage = 0;
    bf::PageView* pageView = nullptr;
    bf::Label* titleLabel = nullptr;
    bf::Label* textLabel = nullptr;
    bf::DrawNode* dots = nullptr;
    float dotAlpha[kPageCount] = {};
};
