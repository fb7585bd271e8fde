# Contact sheets for looking over the generated artwork: one PNG per manifest
# group (buttons, hud, office, town, characters, album, story, territory,
# popups, ...) with every picture, its name and its size; pictures whose size
# differs from the manifest are captioned in orange, missing ones in red.
#   cmake --build <build dir> --target contact_sheets
# writes <build dir>/contact-sheets/sheet_<group>.png. Not part of ALL.

set(BF_CONTACT_SHEET_DIR ${CMAKE_BINARY_DIR}/contact-sheets)
set(BF_PICTURE_TOOLS ${CMAKE_SOURCE_DIR}/tools/pictures)

add_custom_target(contact_sheets
  COMMAND /usr/bin/python3 ${BF_PICTURE_TOOLS}/contact_sheet.py
          --in ${BF_GENERATED_DIR}
          --out ${BF_CONTACT_SHEET_DIR}
          --manifest ${BF_PICTURE_TOOLS}/scenes.manifest
          --manifest ${BF_PICTURE_TOOLS}/characters.manifest
  DEPENDS ${BF_PICTURE_TOOLS}/contact_sheet.py
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Writing contact sheets to ${BF_CONTACT_SHEET_DIR}"
  VERBATIM)
# The pictures must be drawn first (the target is defined before this file
# is included).
add_dependencies(contact_sheets resources)
