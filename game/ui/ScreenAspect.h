// ScreenAspect.h - the screen-aspect adjustment of the screens that have a
// header and a footer: on a screen squarer than the design (design_size.h) the two
// move inwards so they stay on screen. Full-screen pages whose content is
// taller than a short screen shrink to fit above the footer banner.
#pragma once

namespace bf {
class Node;
}

// (window height / window width) / (design height / design width), clamped
// to [0, 1].
float ScreenAspectRatio();
// With h = half the design height and s = ScreenAspectRatio() x h: the header
// layer goes to y = s - h and the footer layer to y = h - s (either may be null).
void PlaceEdgeLayers(bf::Node* header, bf::Node* footer);

// How a column of content drawn from `designTop` down to `designBottom`
// (centred points of the 640 x 1136 design) fits this screen: scaled by
// `scale` (at most 1) about the centre and then moved up by `offsetY`, it
// stays inside the visible area and clear of the footer banner at the bottom.
struct ScreenFit {
    float scale = 1.0f;
    float offsetY = 0.0f;
};
ScreenFit FitAboveFooterBanner(float designTop, float designBottom);
// Applies FitAboveFooterBanner to `content` (a node at the screen centre).
void PlaceFittedContent(bf::Node* content, float designTop, float designBottom);
