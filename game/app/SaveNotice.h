// SaveNotice.h - tells the player, before they play, what happened to the
// save at launch: a damaged or missing save and the backup restored, a lost log
// and the time since which progress is missing, a save that cannot be
// written, a save another copy of the game is using, entries the game could
// never have written set back to their defaults. (During play,
// SaveWarningStrip says when progress stops being saved.)
//
// The notice is a card over the dimmed splash: an icon for the kind of news,
// the text, and a 続ける button. It swallows touches; the button or a tap
// anywhere dismisses it (raising `dismissed`, which the splash polls), except
// when another copy holds the save: then there is nothing to play on, no
// button, and it stays.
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
    // The card's icon for the kind of news: a restored save, damaged or lost
    // progress, a save that cannot be written, a save in use elsewhere.
    static const char* IconFor(const bf::Store::OpenReport& report);

    static SaveNotice* create(const std::string& text, bool canContinue, const char* icon = kIconDamaged);
    const char* typeName() const override { return "SaveNotice"; }

    bool dismissed = false;

    static constexpr const char* kIconRestored = "notice_restored.png";
    static constexpr const char* kIconDamaged = "notice_damaged.png";
    static constexpr const char* kIconUnsaved = "notice_unsaved.png";
    static constexpr const char* kIconLocked = "notice_locked.png";

private:
    // What open() found, "" when it found nothing to tell.
    static std::string StatusText(const bf::Store::OpenReport& report);
    bool initWith(const std::string& text, bool canContinue, const char* icon);
    bool m_CanContinue = true;
};
