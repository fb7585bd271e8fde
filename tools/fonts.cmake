# Fonts: copied from Debian's font packages into ${BF_GENERATED_DIR}/fonts/
# under the names the game uses, each family's licence beside it.
#   mplus-2p-black.ttf / mplus-2p-bold.ttf  <- fonts-mplus (M+ 2, proportional)
#   tetsubinGothic.ttf                      <- fonts-noto-cjk (Noto Sans CJK Bold;
#                                              face 0 of the collection is the JP face)
# FreeType detects the real format (OpenType / collection) from the contents.

set(BF_MPLUS_DIR /usr/share/fonts/opentype/mplus)
set(BF_NOTO_CJK_DIR /usr/share/fonts/opentype/noto)
set(BF_FONT_OUT ${BF_GENERATED_DIR}/fonts)

# source | destination name, one pair per entry
set(BF_FONT_COPIES
  "${BF_MPLUS_DIR}/Mplus2-Black.otf|mplus-2p-black.ttf"
  "${BF_MPLUS_DIR}/Mplus2-Bold.otf|mplus-2p-bold.ttf"
  "${BF_NOTO_CJK_DIR}/NotoSansCJK-Bold.ttc|tetsubinGothic.ttf"
  "/usr/share/doc/fonts-mplus/copyright|LICENSE-mplus.txt"
  "/usr/share/doc/fonts-noto-cjk/copyright|LICENSE-noto.txt")

set(BF_FONT_OUTPUTS)
foreach(pair ${BF_FONT_COPIES})
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 src)
  list(GET parts 1 dst)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "fonts: ${src} is missing (Debian packages fonts-mplus and fonts-noto-cjk)")
  endif()
  add_custom_command(
    OUTPUT ${BF_FONT_OUT}/${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_FONT_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${BF_FONT_OUT}/${dst}
    DEPENDS ${src}
    COMMENT "Copying font file ${dst}"
    VERBATIM)
  list(APPEND BF_FONT_OUTPUTS ${BF_FONT_OUT}/${dst})
endforeach()

add_custom_target(fonts DEPENDS ${BF_FONT_OUTPUTS})
add_dependencies(resources fonts)
