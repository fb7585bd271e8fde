// ScreenAspect.h - the screen-aspect adjustment of the screens that have a
// header and a footer: on a screen squarer than the design (design_size.h) the two
// move inwards so they stay on screen. The button rows of the modal screens
// follow the same ratio and never reach into the footer banner;
// full-screen pages taller than a short screen shrink to fit above it.
#pragma once

namespace bf {
class FiniteTimeAction;
class Node;
}  // namespace bf

// (window height / window width) / (design height / design width), clamped
// to [0, 1].
float ScreenAspectRatio();
// Every placement below is kept: the node is placed again by the same rule
// when the visible size changes (Node::setRelayout).
//
// With h = half the design height and s = ScreenAspectRatio() x h: the header
// layer goes to y = s - h and the footer layer to y = h - s (either may be null).
void PlaceEdgeLayers(bf::Node* header, bf::Node* footer);

// Points at the bottom of the screen that the footer banner ad covers (the
// HUD's footer keeps the same space free).
constexpr float kFooterBannerSpace = 100.0f;
// Space kept between a button row and the footer banner, points.
constexpr float kFooterBannerMargin = 10.0f;

// Where a row of buttons drawn at `designY` on the design goes on
// this screen: designY x ScreenAspectRatio(), raised further when its lower
// edge (`halfHeight` below its centre) would come within the margin of the
// footer banner.
float ButtonRowY(float designY, float halfHeight);
// How far that row sits above `designY` (0 on the design's aspect and on
// taller screens). The middle of a modal screen (its text window and what
// goes with it) moves up by as much, so the row never covers the text.
float ButtonRowRaise(float designY, float halfHeight);
// Moves `row` to (0, ButtonRowY(designY, halfHeight)) now and at every change.
void PlaceButtonRow(bf::Node* row, float designY, float halfHeight);
// The same rule for a row that rises into place by an action of its own:
// only later changes place it.
void KeepButtonRowPlace(bf::Node* row, float designY, float halfHeight);
// Moves `node` (drawn at (0, `designNodeY`) on the design) up by the raise
// of the button row at `designRowY`, now and at every change.
void KeepRaisedWithButtonRow(bf::Node* node, float designNodeY, float designRowY, float rowHalfHeight);
// Starts `row`, a row of buttons `halfHeight` points below and above its
// centre, rising into place with `move` (a move to its row, eased as the
// screen likes): the row starts with its lower edge on the footer banner's top
// and fades in over the move, so no button ever passes under the banner.
void RiseAboveFooterBanner(bf::Node* row, float halfHeight, bf::FiniteTimeAction* move);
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
