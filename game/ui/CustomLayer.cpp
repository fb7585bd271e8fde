// CustomLayer.cpp - centred layer with opacity passed down to its children.
#include "ui/CustomLayer.h"

CustomLayer* CustomLayer::create() {
    auto* layer = new CustomLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CustomLayer::init() {
    if (!bf::Layer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(bf::Vec2(0, 0));
    const bf::Size s = getContentSize();
    setPosition(bf::Vec2(s.width * 0.5f, s.height * 0.5f));
    lastOpacity_ = 255;
    return true;
}

void CustomLayer::onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) {
    // Nested layers were placed by their owners, who place them again.
    const bool centred = getPosition().x == oldSize.width * 0.5f && getPosition().y == oldSize.height * 0.5f;
    if (centred) setPosition(bf::Vec2(newSize.width * 0.5f, newSize.height * 0.5f));
    bf::Layer::onVisibleSizeChanged(oldSize, newSize);
}

void CustomLayer::setOpacity(uint8_t opacity) {
    lastOpacity_ = opacity;
    bf::Node::setOpacity(opacity);
    // Children may be nested CustomLayers, which pass it on in turn.
    for (bf::Node* child : getChildren()) child->setOpacity(opacity);
}
