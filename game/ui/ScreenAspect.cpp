// ScreenAspect.cpp - header and footer placement by the window's aspect.
#include "ui/ScreenAspect.h"

#include <algorithm>

#include "engine/scene/action.h"
#include "engine/scene/director.h"

namespace {
// Height / width of the design at which header and footer sit at the edges.
constexpr float kDesignAspect = bf::kDesignHeight / bf::kDesignWidth;
constexpr float kHalfDesignHeight = bf::kDesignHeight / 2;
}  // namespace

// The visible area's aspect, not the window's: a window squarer than 3:4
// shows a 3:4 view between side bars, and the edges belong to that view.
float ScreenAspectRatio() {
    const bf::Size visible = bf::Director::shared().getVisibleSize();
    // On a 640 x 852 view this gives (852 / 640) / 1.775 = 0.75. A view without width counts as
    // the design's aspect, which avoids the division by zero.
    const float ratio = visible.width > 0 ? (visible.height / visible.width) / kDesignAspect : 1.0f;
    return std::max(0.0f, std::min(ratio, 1.0f));
}

namespace {
void PlaceHeader(bf::Node* header) {
    // At a ratio of 0.75 the header moves to 0.75 x 568 - 568 = -142 and the footer to +142; at 1
    // both stay at 0.
    header->setPosition(bf::Vec2(0, ScreenAspectRatio() * kHalfDesignHeight - kHalfDesignHeight));
}
void PlaceFooter(bf::Node* footer) {
    footer->setPosition(bf::Vec2(0, kHalfDesignHeight - ScreenAspectRatio() * kHalfDesignHeight));
}
}  // namespace

void PlaceEdgeLayers(bf::Node* header, bf::Node* footer) {
    if (header) {
        PlaceHeader(header);
        header->setRelayout(PlaceHeader);
    }
    if (footer) {
        PlaceFooter(footer);
        footer->setRelayout(PlaceFooter);
    }
}

void PlaceButtonRow(bf::Node* row, float designY, float halfHeight) {
    // The rule is stored on the node and runs after this function has returned, so it captures its
    // numbers by value.
    auto place = [designY, halfHeight](bf::Node* self) {
        self->setPosition(bf::Vec2(0, ButtonRowY(designY, halfHeight)));
    };
    place(row);
    row->setRelayout(place);
}

void KeepButtonRowPlace(bf::Node* row, float designY, float halfHeight) {
    // Only y is set, so the row keeps its own x, unlike in PlaceButtonRow.
    row->setRelayout([designY, halfHeight](bf::Node* self) { self->setPositionY(ButtonRowY(designY, halfHeight)); });
}

void KeepRaisedWithButtonRow(bf::Node* node, float designNodeY, float designRowY, float rowHalfHeight) {
    auto place = [designNodeY, designRowY, rowHalfHeight](bf::Node* self) {
        self->setPosition(bf::Vec2(0, designNodeY + ButtonRowRaise(designRowY, rowHalfHeight)));
    };
    place(node);
    node->setRelayout(place);
}

float ButtonRowY(float designY, float halfHeight) {
    const float visibleBottom = -bf::Director::shared().getVisibleSize().height * 0.5f;
    // The origin is the screen's centre, so the bottom edge is negative. With a 640 x 852 view and
    // a half height of 40, lowest is -426 + 100 + 10 + 40 = -276; a row designed at -400 scales to
    // -300 and is lifted to -276.
    const float lowest = visibleBottom + kFooterBannerSpace + kFooterBannerMargin + halfHeight;
    return std::max(designY * ScreenAspectRatio(), lowest);
}

// For a row below the centre this is never negative, because a ratio of at most 1 only brings it
// nearer to the centre.
float ButtonRowRaise(float designY, float halfHeight) { return ButtonRowY(designY, halfHeight) - designY; }

void RiseAboveFooterBanner(bf::Node* row, float halfHeight, bf::FiniteTimeAction* move) {
    const float visibleBottom = -bf::Director::shared().getVisibleSize().height * 0.5f;
    // The margin is left out here, so the start lies at least 10 points below any place ButtonRowY
    // gives.
    row->setPositionY(visibleBottom + kFooterBannerSpace + halfHeight);
    row->setOpacity(0);
    row->runAction(bf::Spawn::create(move, bf::FadeIn::create(move->getDuration())));
}

ScreenFit FitAboveFooterBanner(float designTop, float designBottom) {
    ScreenFit fit;
    const float half = bf::Director::shared().getVisibleSize().height * 0.5f;
    const float top = half - kFooterBannerMargin;
    const float bottom = -half + kFooterBannerSpace + kFooterBannerMargin;
    const float needed = designTop - designBottom;
    // An empty or inverted column keeps scale 1 and offset 0, and the division below never sees
    // zero.
    if (needed <= 0) return fit;
    // At a visible height of 852 the free range is 416 down to -316. A column from 500 to -500
    // gets scale 0.732 and spans 366 to -366, then moves up by 50 to fill the range exactly.
    fit.scale = std::min(1.0f, (top - bottom) / needed);
    const float scaledTop = designTop * fit.scale, scaledBottom = designBottom * fit.scale;
    if (scaledBottom < bottom) fit.offsetY = bottom - scaledBottom;
    // Scaling has made the column no taller than the range, so pulling its top down to the limit
    // cannot push its bottom into the banner's space.
    if (scaledTop + fit.offsetY > top) fit.offsetY = top - scaledTop;
    return fit;
}

void PlaceFittedContent(bf::Node* content, float designTop, float designBottom) {
    // Each run starts from the design's values, not the node's current ones, so repeated size
    // changes don't add up.
    auto place = [designTop, designBottom](bf::Node* self) {
        const ScreenFit fit = FitAboveFooterBanner(designTop, designBottom);
        self->setScale(fit.scale);
        self->setPosition(bf::Vec2(0, fit.offsetY));
    };
    place(content);
    content->setRelayout(place);
}
