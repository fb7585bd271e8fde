// ScreenAspect.h - the screen-aspect adjustment of the screens that have a
// header and a footer: on a screen squarer than the 640 x 1136 design the two
// move inwards so they stay on screen.
#pragma once

namespace bf {
class Node;
}

// (window height / window width) / 1.775, clamped to [0, 1].
float ScreenAspectRatio();
// With s = ScreenAspectRatio() x 568: the header layer goes to y = s - 568 and
// the footer layer to y = 568 - s (either may be null).
void PlaceEdgeLayers(bf::Node* header, bf::Node* footer);
