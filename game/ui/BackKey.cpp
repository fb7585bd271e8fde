// BackKey.cpp - the keyboard listener through which Back closes a modal screen.
#include "ui/BackKey.h"

#include <utility>

#include "engine/scene/events.h"

using namespace bf;

void CloseOnBackKey(Node* screen, std::function<void()> close) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [close = std::move(close)](KeyCode key, Event* event) {
        if (key != KeyCode::Back) return;
        // Stopped first: `close` may take the screen, and this listener, away.
        event->stopPropagation();
        close();
    };
    // A pressed Back is kept from the screens below as well.
    keys->onKeyPressed = [](KeyCode key, Event* event) {
        if (key == KeyCode::Back) event->stopPropagation();
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, screen);
}

void TurnPagesOnPageKeys(Node* screen, std::function<void(int step)> turn) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [turn = std::move(turn)](KeyCode key, Event* event) {
        if (key != KeyCode::PageForward && key != KeyCode::PageBack) return;
        event->stopPropagation();
        turn(key == KeyCode::PageForward ? 1 : -1);
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, screen);
}
