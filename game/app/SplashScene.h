// SplashScene.h - the first scene: the logo for at least 2 s while the
// character sheet loads, then on to the office or, on the very first run,
// to the opening story.
#pragma once

#include "ui/CustomLayer.h"

namespace bf {
class Scene;
class Texture2D;
}  // namespace bf

class SplashScene : public CustomLayer {
public:
    static bf::Scene* createScene();
    static SplashScene* create();
    const char* typeName() const override { return "SplashScene"; }
    bool init() override;
    void update(float dt) override;
    // Completion of the asynchronous load of the character sheet.
    void didLoadResource(bf::Texture2D* texture);

    bool sheetLoaded = false;
    bool logoDone = false;

private:
    static constexpr int kZNotice = 10;
    bool m_NoticeShown = false;
    class SaveNotice* m_Notice = nullptr;  // a child: the layer owns it
};
