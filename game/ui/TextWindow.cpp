// TextWindow.cpp - typewriter text, coloured span, the blinking next mark and
// the two-stage tap.
#include "ui/TextWindow.h"

#include "engine/scene/action.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "state/GameLook.h"
#include "state/SoundManager.h"

using namespace bf;

namespace {
// Longest line a window takes after formatting, bytes.
constexpr size_t kTextBufferSize = 1024;
// Bytes of one of the full-width characters that come before "￥".
constexpr size_t kWideCharBytes = 3;
const char* kFrameImage = "loan_event_text_bg.png";
const char* kNextImage = "message_next.png";
const char* kNextTapImage = "message_next_tap.png";
constexpr int kNextMarkBlinkTag = 1;
// The frame sits this far above the window's origin.
constexpr float kFrameY = 40;
// The first line starts this far below the frame's top edge, clear of its
// brass rim; six lines of 31 points still fit the 210-point frame.
constexpr float kTextTopInset = 24;
}  // namespace

TextWindow* TextWindow::create(const std::string& text, float speed) {
    auto* w = new TextWindow();
    if (!w->initWithText(text, speed)) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool TextWindow::initWithText(const std::string& t, float s) {
    if (!CustomLayer::init()) return false;
    text = t;
    speed = s;
    isShown = false;

    background = Sprite::create(kFrameImage);
    background->setPosition(Vec2(0, kFrameY));
    addChild(background, 0);

    makeLabel(t);

    nextMark = Sprite::create(kNextImage);
    placeNextMark();
    nextMark->setVisible(false);
    addChild(nextMark, 1);
    startNextMarkTimer();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch*, Event*) {
        if (nextMark->isVisible()) nextMark->setTexture(kNextTapImage);
        return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void TextWindow::placeNextMark() {
    const Size bg = background->getContentSize();
    nextMark->setPosition(Vec2(bg.width * 0.5f - 60, bg.height * -0.5f + 60));
}

// After the typewriter's time, the text counts as shown and the mark blinks.
void TextWindow::startNextMarkTimer() {
    const float duration = speed * float(label ? label->getStringLength() : 0);
    nextMark->runAction(Sequence::create(DelayTime::create(duration), CallFunc::create([this] {
                                             isShown = true;
                                             showNextMarkBlinking();
                                         })));
}

void TextWindow::showNextMarkBlinking() {
    nextMark->stopActionByTag(kNextMarkBlinkTag);
    // An empty window (the secretary coming in before her first line, or
    // leaving) has nothing to go on from: no mark.
    if (text.empty()) {
        nextMark->setVisible(false);
        return;
    }
    nextMark->setVisible(true);
    Action* blink = RepeatForever::create(Blink::create(1.0f, 1));
    blink->setTag(kNextMarkBlinkTag);
    nextMark->runAction(blink);
}

void TextWindow::makeLabel(const std::string& t) {
    if (label) {
        label->removeFromParent();
        label = nullptr;
    }
    letters.clear();
    text = t;
    colorStart = colorEnd = -1;
    changeColor = Color3B::black();

    const Size bg = background->getContentSize();
    label = Label::createWithTTF(t, kFontBold, 30, Size(bg.width - 70, bg.height - kTextTopInset), TextHAlignment::Left,
                                 TextVAlignment::Top);
    label->setTextColor(Color4B(0, 0, 0, 255));
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(Vec2(bg.width * -0.5f + 35, kFrameY + bg.height * 0.5f - kTextTopInset));
    label->setLineHeight(31);
    label->setOpacity(0);
    addChild(label, 0);

    // The typewriter starts on the next frame, so that a colour span set right
    // after this call applies to the new text.
    Label* forLabel = label;
    runAction(CallFunc::create([this, forLabel] {
        if (forLabel == label) startTypewriter();
    }));
}

void TextWindow::startTypewriter() {
    label->setLocalZOrder(1);
    const int n = label->getStringLength();
    int i = 0;
    for (int j = 0; j < n; ++j) {
        Sprite* letter = label->getLetter(j);
        if (!letter) continue;  // line breaks and blanks have no letter, but still take their step
        letters.push_back(letter);
        letter->setOpacity(0);
        letter->runAction(Sequence::create(DelayTime::create(float(j) * speed), FadeIn::create(speed)));
        letter->setColor(colorStart <= i && i <= colorEnd ? changeColor : Color3B::black());
        ++i;
    }
}

void TextWindow::SetNextText(const std::string& t) {
    makeLabel(t);
    nextMark->stopAllActions();
    nextMark->setTexture(kNextImage);
    placeNextMark();
    nextMark->setVisible(false);
    startNextMarkTimer();
    isShown = false;
    isRead = false;
}

void TextWindow::SetChangeTextColor(int start, int end, Color3B color) {
    colorStart = start;
    colorEnd = end;
    changeColor = color;
}

void TextWindow::ColorAmountAfterYen(const std::string& line, size_t amountBytes, Color3B color) {
    const size_t yen = line.find("￥");
    if (yen == std::string::npos) return;
    const int start = int(yen / kWideCharBytes);
    SetChangeTextColor(start, start + int(amountBytes), color);
}

std::string TextWindow::FillAmount(std::string line, const std::string& amount) {
    const size_t slot = line.find("%s");
    if (slot != std::string::npos) line.replace(slot, 2, amount);
    if (line.size() >= kTextBufferSize) line.resize(kTextBufferSize - 1);
    return line;
}

void TextWindow::onTouchEnded() {
    const bool typing = !letters.empty() && letters.back()->getOpacity() < 255;
    if (!text.empty() && typing && !isRead) {
        for (Sprite* l : letters) {
            l->stopAllActions();
            l->setOpacity(255);
        }
        isShown = true;
        nextMark->stopAllActions();
        showNextMarkBlinking();
        return;
    }
    if (!isRead) {
        isRead = true;
        for (Sprite* l : letters) {
            l->stopAllActions();
            l->setOpacity(255);
        }
        Singleton<SoundManager>::GetInstance()->PlaySE(SE_TEXT, false);
    }
}
