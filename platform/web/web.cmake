# The layer in a browser: the core over the web back end, built by emscripten
# with its legacy GL emulation. Included by platform/CMakeLists.txt.
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
add_library(platform STATIC
  ${platform_core_sources}
  web/video.cpp
  web/window.cpp
  web/gl_repairs.cpp
)
target_include_directories(platform PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/windowsx> PRIVATE core seam web)
umbracast_warnings(platform)
# What every program of the layer links with in a page: fixed-function GL over
# WebGL, a loop that may wait for the browser's next frame (ASYNCIFY, with
# the one import that suspends), and the back end's browser side.
# The wait is only ever reached through direct calls (WinMain's loop calling
# PeekMessageA or SwapBuffers), never from inside a window procedure, so
# calls through pointers need no instrumenting; emmalloc is the small malloc.
target_link_options(platform INTERFACE
  -Os
  -sLEGACY_GL_EMULATION=1
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['umbracast_web_next_frame']"
  -sASYNCIFY_IGNORE_INDIRECT=1
  -sASYNCIFY_STACK_SIZE=16384
  -sMALLOC=emmalloc
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  "SHELL:--js-library ${web_dir}/library_web.js")
set_property(TARGET platform APPEND PROPERTY INTERFACE_LINK_DEPENDS $<BUILD_INTERFACE:${web_dir}/library_web.js>)

add_library(platform_entry OBJECT web/entry.cpp)
target_include_directories(platform_entry PRIVATE core seam web)
target_link_libraries(platform_entry PUBLIC platform)
umbracast_warnings(platform_entry)

add_library(platform_test_seam STATIC seam/test_seam.cpp)
target_include_directories(platform_test_seam PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/seam>
  PRIVATE core web)
target_link_libraries(platform_test_seam PUBLIC platform)
umbracast_warnings(platform_test_seam)

# umbracast_web_page(target): the demo's page beside the program, with the two
# textures preloaded into its file system (fetched as one .data file).
function(umbracast_web_page target)
  set(bin ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(${target} textures)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${bin}/marble.bmp@/marble.bmp"
    "SHELL:--preload-file ${bin}/cubetexture.bmp@/cubetexture.bmp")
  set(page ${PROJECT_SOURCE_DIR}/platform/web/page/index.html)
  # The page links to how the frame is drawn: that text and its pictures go beside it.
  set(docs ${PROJECT_SOURCE_DIR}/docs)
  file(GLOB pictures ${docs}/technique/*.png)
  set(copies ${bin}/docs/technique.md)
  foreach(picture ${pictures})
    get_filename_component(name ${picture} NAME)
    list(APPEND copies ${bin}/docs/technique/${name})
  endforeach()
  add_custom_command(OUTPUT ${bin}/index.html ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${bin}/index.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/docs/technique
    COMMAND ${CMAKE_COMMAND} -E copy ${docs}/technique.md ${bin}/docs/technique.md
    COMMAND ${CMAKE_COMMAND} -E copy ${pictures} ${bin}/docs/technique/
    DEPENDS ${page} ${docs}/technique.md ${pictures} VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${bin}/index.html ${copies})
endfunction()
