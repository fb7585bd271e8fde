# Screenshots for looking over the screens by eye: the tests named
# *ScreenshotForReview / *ScreenshotsForReview play a screen headlessly with
# real drawing and write PNGs of it (the loan offer, the office, the town);
# the screen-size runs of the modal screens (tests/test_modal_screens.cpp)
# add the loan offer, the yakuza visit, the 取立チャンス! banner with its tap
# mark and the collection dialog at 4:3 and 19.5:9 (*_4x3.png, *_19_5x9.png);
# tests/test_settings.cpp adds the settings sheet at its top and scrolled to
# its end, with its scroll bar and down mark (settings*.png), and the how-to
# pages (howto_*.png); tests/test_ads.cpp adds the office and
# the town with a hint in the footer banner strip at both sizes
# (ad_banner_office_*.png, ad_banner_town_*.png); tests/test_tutorial.cpp
# plays a new game at both sizes and writes every tutorial step
# (tutorial_<step>_4x3.png, tutorial_<step>_19_5x9.png); tests/test_hud.cpp
# adds the office and the town with the header and footer reaching the screen
# edges (hud_office_*.png, hud_town_*.png); tests/test_territory.cpp adds the
# territory lists, among them the tutorial-mode list with its grey close
# button (territory_list_tutorial_4x3.png, ..._19x9.png); tests/
# test_save_notices.cpp adds every launch notice about the save and the
# strip that says progress is not saved, in four scenes, at 640 x 1136, 4:3
# and 19.5:9 (save_notice_<case>_<size>.png, save_warning_<scene>_<size>.png).
# Further: tests/test_town.cpp writes every district's street with a crowd of
# thirty, a third of them due (town_crowd_<district>_<size>.png); tests/
# test_offers.cpp the review and share pop-ups with their own ribbons
# (popup_review_<size>.png, popup_share_<size>.png); tests/test_story.cpp the
# story list and the story scene's pictures (story_list_<page>_<size>.png,
# story_scene_<chapter>_<size>.png); tests/test_office.cpp the three offices
# (office_grade_<n>_<size>.png); tests/test_office_events.cpp the absence
# report before and after the tribute (absence_report[_paid]_<size>.png);
# tests/test_album.cpp the profile at its top and scrolled to its end
# (profile[_end]_<size>.png); the collection dialog adds the amounts at the
# height of a threat's pulse (threaten_pulse_*.png); <size> is 640x1136, 4x3
# or 19_5x9.
#   cmake --build <build dir> --target review_screenshots
# writes <build dir>/review-screenshots/*.png. Not part of ALL, and ctest
# leaves these tests out (see the tests section of CMakeLists.txt). With
# -DBF_BEFORE_REVIEW_DIR=<another build>/review-screenshots it also writes
# each old screenshot beside its new one to review-screenshots/compare/.

if(BF_BUILD_TESTS)
  set(BF_REVIEW_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/review-screenshots)
  add_custom_target(review_screenshots
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_REVIEW_SCREENSHOT_DIR}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
            BF_SCREENSHOT_DIR=${BF_REVIEW_SCREENSHOT_DIR}
            $<TARGET_FILE:brassfern_tests> --gtest_filter=*.Screenshot*ForReview:ScreenSizes/*Modal*
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Writing review screenshots to ${BF_REVIEW_SCREENSHOT_DIR}"
    VERBATIM)
  set(BF_BEFORE_REVIEW_DIR "" CACHE PATH "review screenshots of another build, to compare with")
  if(BF_BEFORE_REVIEW_DIR)
    add_custom_command(TARGET review_screenshots POST_BUILD
      COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/pictures/compare_pictures.py
              --before ${BF_BEFORE_REVIEW_DIR} --after ${BF_REVIEW_SCREENSHOT_DIR}
              --out ${BF_REVIEW_SCREENSHOT_DIR}/compare
      VERBATIM)
  endif()
  # brassfern_tests is defined after this file is included; the dependency is
  # resolved when the build is generated.
  add_dependencies(review_screenshots brassfern_tests)
endif()
