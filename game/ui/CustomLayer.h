// CustomLayer.h - base of every full-screen layer of the game: its origin is
// the centre of the screen and opacity set on it reaches every child, so a
// whole screen fades in or out with one action.
#pragma once

#include "engine/scene/node.h"

class CustomLayer : public bf::Layer {
public:
    static CustomLayer* create();
    ~CustomLayer() override = default;
    const char* typeName() const override { return "CustomLayer"; }

    // Places the origin at the screen centre. Subclasses run it first.
    bool init() override;
    // A layer at the screen centre stays at the centre of the new visible
    // size. Subclasses that lay themselves out run it first.
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
    // Stores the value, sets it on the layer and on every direct child.
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const { return bf::Node::getOpacity(); }

protected:
    uint8_t lastOpacity_ = 255;
};
