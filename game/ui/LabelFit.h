// LabelFit.h - scaling a label down so its text stays inside a width (a
// plate, or the room left beside a button); labels that fit keep scale 1.
#pragma once

namespace bf {
class Label;
}

// Sets the label's scale to min(1, maxWidth / its width) and returns it; an
// owner that pulses the label scales relative to this value.
float FitLabelWidth(bf::Label* label, float maxWidth);
