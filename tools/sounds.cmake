# Music and sound effects: rendered at build time by our own synthesiser
# (tools/sounds/*.py, Debian python3 with python3-numpy for the mastering),
# mastered to one loudness plan and encoded to MP3 with lame.
# Output: ${BF_GENERATED_DIR}/sound/bgm/*.mp3 and ${BF_GENERATED_DIR}/sound/se/*.mp3.
# Then every file is measured (tools/sounds/measure_sounds.py: loudness,
# true peak, DC, silence, loop seam) and the build fails when one leaves the
# plan; the table is kept in ${CMAKE_BINARY_DIR}/sound-levels.md.
# Re-rendered only when one of the synthesiser sources changes.

find_program(BF_SOUNDS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(BF_LAME NAMES lame)
if(NOT BF_SOUNDS_PYTHON)
  message(FATAL_ERROR "sounds: /usr/bin/python3 not found (Debian package python3)")
endif()
if(NOT BF_LAME)
  message(FATAL_ERROR "sounds: the lame MP3 encoder was not found (Debian package lame)")
endif()

set(BF_SOUND_TOOL_DIR ${CMAKE_SOURCE_DIR}/tools/sounds)
set(BF_SOUND_OUT ${BF_GENERATED_DIR}/sound)
file(GLOB BF_SOUND_SOURCES CONFIGURE_DEPENDS ${BF_SOUND_TOOL_DIR}/*.py)

# --- the file names the game asks for ------------------------------------------
set(BF_BGM_NAMES office_000 office_001 story_op story story_ed threat town_000 town_001 town_002)
set(BF_SE_NAMES button keyboard door_open knock_000 knock_001 knock_002 knock_003 money page
  threat_apper threat_success threat_escape text button_threat gang_come_001)

set(BF_SOUND_OUTPUTS)
foreach(name ${BF_BGM_NAMES})
  list(APPEND BF_SOUND_OUTPUTS ${BF_SOUND_OUT}/bgm/${name}.mp3)
endforeach()
foreach(name ${BF_SE_NAMES})
  list(APPEND BF_SOUND_OUTPUTS ${BF_SOUND_OUT}/se/${name}.mp3)
endforeach()

# --- rendering -------------------------------------------------------------------
set(BF_SOUND_STAMP ${CMAKE_BINARY_DIR}/sounds.stamp)
set(BF_SOUND_TABLE ${CMAKE_BINARY_DIR}/sound-levels.md)
# The stamp is written only after the measuring passed, so a set that left the
# plan is rendered and measured again by the next build.
add_custom_command(
  OUTPUT ${BF_SOUND_STAMP} ${BF_SOUND_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E remove -f ${BF_SOUND_STAMP}
  COMMAND ${BF_SOUNDS_PYTHON} ${BF_SOUND_TOOL_DIR}/build_sounds.py --out ${BF_SOUND_OUT} --lame ${BF_LAME}
  COMMAND ${BF_SOUNDS_PYTHON} ${BF_SOUND_TOOL_DIR}/measure_sounds.py ${BF_SOUND_OUT} --lame ${BF_LAME}
          --table ${BF_SOUND_TABLE}
  COMMAND ${CMAKE_COMMAND} -E touch ${BF_SOUND_STAMP}
  DEPENDS ${BF_SOUND_SOURCES}
  COMMENT "Rendering, mastering and measuring music and sound effects"
  VERBATIM)

add_custom_target(sounds DEPENDS ${BF_SOUND_STAMP} ${BF_SOUND_OUTPUTS})
add_dependencies(resources sounds)

# --- spectrograms for review -------------------------------------------------------
# The office and town loops drawn as spectrograms (tools/sounds/spectrograms.py):
#   cmake --build <build dir> --target review_audio
# writes <build dir>/review-audio/<track>.png and the measuring table
# sound-levels.md beside them. Not part of ALL.
set(BF_REVIEW_AUDIO_DIR ${CMAKE_BINARY_DIR}/review-audio)
set(BF_REVIEW_TRACKS)
foreach(name office_000 office_001 town_000 town_001 town_002)
  list(APPEND BF_REVIEW_TRACKS ${BF_SOUND_OUT}/bgm/${name}.mp3)
endforeach()
add_custom_target(review_audio
  COMMAND ${BF_SOUNDS_PYTHON} ${BF_SOUND_TOOL_DIR}/spectrograms.py --out ${BF_REVIEW_AUDIO_DIR} --lame ${BF_LAME}
          ${BF_REVIEW_TRACKS}
  COMMAND ${CMAKE_COMMAND} -E copy ${BF_SOUND_TABLE} ${BF_REVIEW_AUDIO_DIR}/sound-levels.md
  DEPENDS ${BF_SOUND_STAMP}
  COMMENT "Drawing spectrograms of the office and town music into ${BF_REVIEW_AUDIO_DIR}"
  VERBATIM)
add_dependencies(review_audio sounds)
