// PlaceholderScene.cpp - the stand-in scene.
#include "app/PlaceholderScene.h"

#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "state/GameLook.h"

using namespace bf;

// Builds a dark scene that shows the given name as a gold caption at its centre. The name also
// goes into the node's own name, so "Shop" gives a scene called "Placeholder:Shop".
Scene* CreatePlaceholderScene(const std::string& name) {
    Scene* scene = Scene::create();
    scene->setName("Placeholder:" + name);
    scene->addChild(LayerColor::create(Color4B(20, 24, 40, 255)));
    const Size s = Director::shared().getVisibleSize();
    Label* l = Label::createWithTTF(name, kFontBlack, 40, Size(560, 0), TextHAlignment::Center);
    l->setTextColor(Color4B(230, 200, 120, 255));
    l->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
    scene->addChild(l, 1);
    return scene;
}
