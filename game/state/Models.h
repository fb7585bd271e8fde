// Models.h - one-call access to the game's shared models, for the screens
// that read and change them on every other line: the save store's mirror,
// the debtor ledger, the common utilities (random numbers, amount formatting)
// and the sound effects.
#pragma once

#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"

inline SaveData* Save() { return Singleton<SaveData>::GetInstance(); }
inline DebtorData* Debtors() { return Singleton<DebtorData>::GetInstance(); }
inline Common* Utils() { return Singleton<Common>::GetInstance(); }
inline void PlaySE(SE_ID id) { Singleton<SoundManager>::GetInstance()->PlaySE(id); }
// True once the tutorial is over.
inline bool TutorialOver() { return Save()->GetTutorialType() == TUTORIAL_FINISHED; }
