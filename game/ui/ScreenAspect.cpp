// ScreenAspect.cpp - header and footer placement by the window's aspect.
#include "ui/ScreenAspect.h"

#include <algorithm>

#include "engine/scene/director.h"

namespace {
// Height / width of the design at which header and footer sit at the edges.
constexpr float kDesignAspect = bf::kDesignHeight / bf::kDesignWidth;
constexpr float kHalfDesignHeight = bf::kDesignHeight / 2;
}  // namespace

float ScreenAspectRatio() {
    const bf::Size frame = bf::Director::shared().getFrameSize();
    const float ratio = frame.width > 0 ? (frame.height / frame.width) / kDesignAspect : 1.0f;
    return std::max(0.0f, std::min(ratio, 1.0f));
}

void PlaceEdgeLayers(bf::Node* header, bf::Node* footer) {
    const float s = ScreenAspectRatio() * kHalfDesignHeight;
    if (header) header->setPosition(bf::Vec2(0, s - kHalfDesignHeight));
    if (footer) footer->setPosition(bf::Vec2(0, kHalfDesignHeight - s));
}

float ButtonRowY(float designY, float halfHeight) {
    const float visibleBottom = -bf::Director::shared().getVisibleSize().height * 0.5f;
    const float lowest = visibleBottom + kFooterBannerSpace + kFooterBannerMargin + halfHeight;
    return std::max(designY * ScreenAspectRatio(), lowest);
}

float ButtonRowRaise(float designY, float halfHeight) { return ButtonRowY(designY, halfHeight) - designY; }

ScreenFit FitAboveFooterBanner(float designTop, float designBottom) {
    ScreenFit fit;
    const float half = bf::Director::shared().getVisibleSize().height * 0.5f;
    const float top = half - kFooterBannerMargin;
    const float bottom = -half + kFooterBannerSpace + kFooterBannerMargin;
    const float needed = designTop - designBottom;
    if (needed <= 0) return fit;
    fit.scale = std::min(1.0f, (top - bottom) / needed);
    const float scaledTop = designTop * fit.scale, scaledBottom = designBottom * fit.scale;
    if (scaledBottom < bottom) fit.offsetY = bottom - scaledBottom;
    if (scaledTop + fit.offsetY > top) fit.offsetY = top - scaledTop;
    return fit;
}

void PlaceFittedContent(bf::Node* content, float designTop, float designBottom) {
    const ScreenFit fit = FitAboveFooterBanner(designTop, designBottom);
    content->setScale(fit.scale);
    content->setPosition(bf::Vec2(0, fit.offsetY));
}
