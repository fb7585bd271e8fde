# web.cmake - the browser build (included by CMakeLists.txt under emscripten).
# The engine is the same but for its platform files; SQLite is compiled from
# the amalgamation that tools/build_web.sh takes from npm's better-sqlite3
# package (BF_SQLITE_SOURCE_DIR, never committed); fonts are rasterised with
# stb_truetype (Debian's libstb-dev). The page is brassfern.html with its
# .js, .wasm and .data (every picture, sound, font and shader) beside it.
# The .data package is made from a smaller copy of the generated files
# (tools/web_package.py: fonts cut to the game's characters, palette
# pictures, lighter music); the desktop's files stay as they are. After the
# link, tools/web_stamp.py writes the offline worker, the manifest, the icons
# and the compressed copies the server hands out.

set(BF_SQLITE_SOURCE_DIR "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h (the amalgamation)")
if(NOT EXISTS "${BF_SQLITE_SOURCE_DIR}/sqlite3.c")
  message(FATAL_ERROR "web: BF_SQLITE_SOURCE_DIR must name the folder of sqlite3.c (tools/build_web.sh fetches it)")
endif()

# Where the page's file system holds the resources (the .data package).
set(BF_WEB_GENERATED_DIR /res/generated)
set(BF_WEB_SOURCE_RESOURCES /res/source)

add_library(bfsqlite STATIC ${BF_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(bfsqlite SYSTEM PUBLIC ${BF_SQLITE_SOURCE_DIR})
# One thread, no loadable extensions: all the page needs.
target_compile_definitions(bfsqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(bfsqlite PRIVATE -O2 -w)

target_compile_definitions(bfengine PRIVATE BF_NO_THREADS=1
  BF_GENERATED_DIR="${BF_WEB_GENERATED_DIR}" BF_SOURCE_RESOURCES="${BF_WEB_SOURCE_RESOURCES}")
target_link_libraries(bfengine PUBLIC bfsqlite)

set(BF_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(BF_WEB_PLATFORM_DIR ${CMAKE_SOURCE_DIR}/engine/platform)

# The page's copy of the generated files, remade file by file when one changes.
find_program(BF_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(BF_WEB_PACKAGE_DIR ${CMAKE_BINARY_DIR}/web-package/generated)
set(BF_WEB_PACKAGE_STAMP ${CMAKE_BINARY_DIR}/web-package.stamp)
add_custom_target(web_package
  COMMAND ${BF_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_package.py --from ${BF_GENERATED_DIR}
          --to ${BF_WEB_PACKAGE_DIR} --root ${CMAKE_SOURCE_DIR} --stamp ${BF_WEB_PACKAGE_STAMP}
          --report ${CMAKE_BINARY_DIR}/web-package-sizes.txt
  BYPRODUCTS ${BF_WEB_PACKAGE_STAMP}
  COMMENT "Packing the page's pictures, sounds and fonts"
  VERBATIM)
add_dependencies(web_package resources)

# Turns the game's executable target into the page.
function(bf_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(link
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sMINIFY_HTML=0
    "-sEXPORTED_FUNCTIONS=['_main','_bf_automation','_bf_page_file_picked','_bf_page_export','_bf_page_leaving']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
    "SHELL:--js-library ${BF_WEB_PLATFORM_DIR}/backend_web.js"
    "SHELL:--pre-js ${BF_WEB_PLATFORM_DIR}/backend_web_pre.js"
    "SHELL:--shell-file ${BF_WEB_DIR}/shell.html"
    "SHELL:--preload-file ${BF_WEB_PACKAGE_DIR}@${BF_WEB_GENERATED_DIR}"
    "SHELL:--preload-file ${BF_SOURCE_RESOURCES}@${BF_WEB_SOURCE_RESOURCES}")
  target_link_options(${target} PRIVATE ${link})
  add_dependencies(${target} web_package)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BF_WEB_PACKAGE_STAMP}
    ${BF_WEB_PLATFORM_DIR}/backend_web.js ${BF_WEB_PLATFORM_DIR}/backend_web_pre.js ${BF_WEB_DIR}/shell.html
    ${BF_WEB_DIR}/sw.js.in ${BF_WEB_DIR}/web_stamp.py)
  # The offline worker, manifest, icons and compressed copies, stamped with
  # this build's version.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${BF_WEB_PYTHON} ${BF_WEB_DIR}/web_stamp.py --dir ${CMAKE_BINARY_DIR}
            --icon-from ${BF_GENERATED_DIR}/splash.png
    VERBATIM)
endfunction()
