// LabelFit.cpp - scaling a label down to a width.
#include "ui/LabelFit.h"

#include <algorithm>

#include "engine/text/label.h"

float FitLabelWidth(bf::Label* label, float maxWidth) {
    if (!label) return 1.0f;
    const float width = label->getContentSize().width;
    const float scale = width > maxWidth && width > 0 ? std::max(0.0f, maxWidth) / width : 1.0f;
    label->setScale(scale);
    return scale;
}
