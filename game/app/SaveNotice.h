// SaveNotice.h - tells the player, before they play, what happened to the
// save at launch: a damaged or missing save and the backup restored, a lost log
// and the time since which progress is missing, a save that cannot be
// written, a save another copy of the game is using, entries the game could
// never have written set back to their defaults. (During play,
// SaveWarningStrip says when progress stops being saved.)
//
// The notice covers the splash and swallows touches. A tap dismisses it
// (raising `dismissed`, which the splash polls), except when another copy
// holds the save: then there is nothing to play on and it stays.
#pragma once

#include <string>

#include "engine/store/store.h"
#include "ui/CustomLayer.h"

class SaveNotice : public CustomLayer {
public:
    // The text for the player, "" when there is nothing to tell.
    static std::string TextFor(const bf::Store::OpenReport& report);
    // True when the game may go on after the notice.
    static bool CanPlayAfter(const bf::Store::OpenReport& report);

    static SaveNotice* create(const std::string& text, bool canContinue);
    const char* typeName() const override { return "SaveNotice"; }

    bool dismissed = false;

private:
    // What open() found, "" when it found nothing to tell.
    static std::string StatusText(const bf::Store::OpenReport& report);
    bool initWith(const std::string& text, bool canContinue);
    bool m_CanContinue = true;
};
