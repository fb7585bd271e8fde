// SplashScene.cpp - logo, sheet preload and the routing after it.
#include "app/SplashScene.h"

#include "app/SaveNotice.h"
#include "app/SaveWarningStrip.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "story/StoryScene.h"
#include "ui/GameScenes.h"

using namespace bf;

bf::Scene* SplashScene::createScene() {
    Scene* scene = Scene::create();
    if (SplashScene* layer = SplashScene::create()) scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() {
    auto* s = new SplashScene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool SplashScene::init() {
    if (!CustomLayer::init()) return false;
    sheetLoaded = false;
    logoDone = false;
    addChild(Sprite::create("splash.png"));
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { logoDone = true; })));
    // The town builds its walkers from this sheet; load it while the logo
    // shows. The wait holds the splash, and lets go of it when the scenes go.
    RefPtr<SplashScene> self(this);
    TextureCache::shared().addImageAsync("deformed_character.png", [self](Texture2D* t) { self->didLoadResource(t); });
    scheduleUpdate();
    return true;
}

void SplashScene::didLoadResource(Texture2D*) { sheetLoaded = true; }

void SplashScene::update(float) {
    if (!sheetLoaded || !logoDone) return;
    // What happened to the save is told before anything is played.
    if (!m_NoticeShown) {
        m_NoticeShown = true;
        const Store::OpenReport& report = Store::shared().openReport();
        const std::string text = SaveNotice::TextFor(report);
        if (!text.empty())
            m_Notice = SaveNotice::create(text, SaveNotice::CanPlayAfter(report), SaveNotice::IconFor(report));
        if (m_Notice) addChild(m_Notice, kZNotice);
    }
    if (m_Notice && !m_Notice->dismissed) return;
    sheetLoaded = false;
    logoDone = false;
    // From here on, a save that stops taking writes is told in every scene.
    SaveWarningStrip::Install();
    if (Singleton<SaveData>::GetInstance()->GetTutorialType() != 0) {
        Director::shared().replaceScene(TransitionCrossFade::create(0.5f, CreateOfficeScene()));
    } else {
        Singleton<DebtorData>::GetInstance()->SaveBorrowdList();
        Store::shared().flush();
        Director::shared().replaceScene(
            TransitionCrossFade::create(0.5f, CreateStoryScene(false, kStoryOpeningChapter)));
    }
}
