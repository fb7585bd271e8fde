# Scene pictures (backgrounds, buttons, HUD, pop-ups, story art, territory and
# album pictures) drawn at build time by tools/pictures/scenes.py into
# ${BF_GENERATED_DIR}; the six town backgrounds come from towns.py, the
# people of the story pictures and how-to pages from storycast.py, the
# portrait painter charpaint.py and the customers of characters.py.  The stamp
# file stands for the whole set: any change to the generator, its drawing
# kits or the manifest redraws every picture.

set(BF_SCENES_DIR ${CMAKE_SOURCE_DIR}/tools/pictures)
set(BF_SCENES_STAMP ${CMAKE_BINARY_DIR}/scene_pictures.stamp)

add_custom_command(
  OUTPUT ${BF_SCENES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_GENERATED_DIR}
  COMMAND /usr/bin/python3 ${BF_SCENES_DIR}/scenes.py --out ${BF_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${BF_SCENES_STAMP}
  DEPENDS ${BF_SCENES_DIR}/scenes.py ${BF_SCENES_DIR}/scenepaint.py ${BF_SCENES_DIR}/scenes.manifest
          ${BF_SCENES_DIR}/storycast.py ${BF_SCENES_DIR}/towns.py
          ${BF_SCENES_DIR}/charpaint.py ${BF_SCENES_DIR}/characters.py
  COMMENT "Drawing the scene pictures"
  VERBATIM)

add_custom_target(scene_pictures DEPENDS ${BF_SCENES_STAMP})
add_dependencies(resources scene_pictures)
