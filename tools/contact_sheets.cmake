# Contact sheets for looking over the generated artwork: one PNG per manifest
# group (buttons, hud, office, town, characters, album, story, territory,
# popups, ...) with every picture, its name and its size; pictures whose size
# differs from the manifest are captioned in orange, missing ones in red.
#   cmake --build <build dir> --target contact_sheets
# writes <build dir>/contact-sheets/sheet_<group>.png. Not part of ALL.
# With -DBF_BEFORE_GENERATED_DIR=<another build>/generated (say, main's), it
# also writes that build's sheets to contact-sheets/before/ and each old sheet
# beside its new one to contact-sheets/compare/sheet_<group>.png.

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
set(BF_BEFORE_GENERATED_DIR "" CACHE PATH
    "generated pictures of another build, for contact sheets that compare with it")
if(BF_BEFORE_GENERATED_DIR)
  add_custom_command(TARGET contact_sheets POST_BUILD
    COMMAND /usr/bin/python3 ${BF_PICTURE_TOOLS}/contact_sheet.py
            --in ${BF_BEFORE_GENERATED_DIR}
            --out ${BF_CONTACT_SHEET_DIR}/before
            --manifest ${BF_PICTURE_TOOLS}/scenes.manifest
            --manifest ${BF_PICTURE_TOOLS}/characters.manifest
    COMMAND /usr/bin/python3 ${BF_PICTURE_TOOLS}/compare_pictures.py
            --before ${BF_CONTACT_SHEET_DIR}/before --after ${BF_CONTACT_SHEET_DIR}
            --out ${BF_CONTACT_SHEET_DIR}/compare
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    VERBATIM)
endif()
# The pictures must be drawn first (the target is defined before this file
# is included).
add_dependencies(contact_sheets resources)
