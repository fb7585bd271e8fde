// TutorialType.h - the tutorial state: how far the guided first game has got,
// stored by SaveData under "KEY_TUTORIAL_STATE". The same numbers name the
// script a tutorial overlay plays (the overlay class re-exports this enum as
// TutorialLayer::TUTORIAL_TYPE). Screens enable their normal behaviour only
// once the state is TUTORIAL_FINISHED.
#pragma once

enum TUTORIAL_TYPE : int {
    TUTORIAL_NEW_GAME = 0,        // opening story and opening event still to come
    TUTORIAL_PC = 1,              // office: send mails from the PC
    TUTORIAL_LOAN = 2,            // office: three scripted visitors
    TUTORIAL_TOWN = 3,            // town: collecting
    TUTORIAL_THREATEN_1 = 4,      // collection dialog: first threat
    TUTORIAL_THREATEN_2 = 5,      // after the first successful threat
    TUTORIAL_THREATEN_3 = 6,      // after the second successful threat
    TUTORIAL_COLLECTED = 7,       // collected; back to the office
    TUTORIAL_GANG_1 = 8,          // office: yakuza lesson, introduction
    TUTORIAL_GANG_2 = 9,          // office: after the yakuza visit
    TUTORIAL_FINISHED = 10,       // the tutorial is over
    TUTORIAL_CUSTOMER_LIST = 11,  // overlay only: first opening of the customer album
    TUTORIAL_MAP_LIST = 12,       // overlay only: first opening of the territory list
};
