# Character pictures (customer portraits, album photos, the town walker sheet,
# the secretary and the yakuza) are drawn at build time by
# tools/pictures/characters.py into the generated resources folder.
# Included by the top-level CMakeLists, which defines the `resources` target and
# BF_GENERATED_DIR.

set(BF_CHARACTERS_SCRIPT ${CMAKE_SOURCE_DIR}/tools/pictures/characters.py)
set(BF_CHARACTERS_STAMP ${CMAKE_BINARY_DIR}/characters_pictures.stamp)

add_custom_command(
  OUTPUT ${BF_CHARACTERS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_GENERATED_DIR}
  COMMAND /usr/bin/python3 ${BF_CHARACTERS_SCRIPT} --out ${BF_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${BF_CHARACTERS_STAMP}
  DEPENDS ${BF_CHARACTERS_SCRIPT}
          ${CMAKE_SOURCE_DIR}/tools/pictures/charpaint.py
          ${CMAKE_SOURCE_DIR}/tools/pictures/characters.manifest
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Drawing the character pictures"
  VERBATIM)

add_custom_target(characters_pictures DEPENDS ${BF_CHARACTERS_STAMP})
add_dependencies(resources characters_pictures)
