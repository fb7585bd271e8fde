// ScreenAspect.h - the screen-aspect adjustment of the screens that have a
// header and a footer: on a screen squarer than the design (design_size.h) the two
// move inwards so they stay on screen.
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
