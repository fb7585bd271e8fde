// NativeEntryPoints.h - the activity's answers: each runs the stored slot of
// its facade at once, on the calling (main) thread. Empty slots are skipped.
#pragma once

// Reward video over: true when watched to the end. Calls and clears the slot.
void MovieAdFinishJni(bool watched);
// The service the player picked. Calls and clears the chooser slot.
void returnSelectServiceTypeJni(int service);
// Post results: call and clear the matching slot, then forget a pending LINE post.
void returnSuccessPostJni(int service);
void returnFailPostJni(int service);
void returnCancelPostJni(int service);
// Answer of the OK/cancel alert (above 0 = OK); the slot is kept.
void returnAlertJni(int answer);
// Quit confirmed: ends the main loop.
void returnCheckFinishJni();
