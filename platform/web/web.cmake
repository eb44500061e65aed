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

# umbracast_markdown_python(var): a Python 3 with Debian's Markdown library
# (python3-markdown), which turns the technique text into a page; the
# system's interpreter first, since another python3 on PATH may lack it.
function(umbracast_markdown_python var)
  find_program(UMBRACAST_PYTHON3 python3 HINTS /usr/bin)
  if(UMBRACAST_PYTHON3)
    execute_process(COMMAND ${UMBRACAST_PYTHON3} -c "import markdown"
      RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT UMBRACAST_PYTHON3 OR missing)
    message(FATAL_ERROR "The web build makes its technique page with Python's Markdown library: "
      "apt-get install python3-markdown (found python3: ${UMBRACAST_PYTHON3})")
  endif()
  set(${var} ${UMBRACAST_PYTHON3} PARENT_SCOPE)
endfunction()

# umbracast_web_page(target): the demo's page beside the program, with the two
# textures preloaded into its file system (fetched as one .data file).
function(umbracast_web_page target)
  set(bin ${CMAKE_BINARY_DIR}/bin)
  add_dependencies(${target} textures)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${bin}/marble.bmp@/marble.bmp"
    "SHELL:--preload-file ${bin}/cubetexture.bmp@/cubetexture.bmp")
  set(page_dir ${PROJECT_SOURCE_DIR}/platform/web/page)
  set(page ${page_dir}/index.html)
  # The page links to how the frame is drawn: that text as a page of its own,
  # made from docs/technique.md, with the pictures and files it links beside it.
  set(docs ${PROJECT_SOURCE_DIR}/docs)
  file(GLOB linked ${docs}/technique/*.png ${docs}/technique/*.txt)
  set(copies ${bin}/docs/frame.png)
  foreach(file ${linked})
    get_filename_component(name ${file} NAME)
    list(APPEND copies ${bin}/docs/technique/${name})
  endforeach()
  umbracast_markdown_python(python)
  add_custom_command(OUTPUT ${bin}/index.html ${bin}/docs/technique.html ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${bin}/index.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/docs/technique
    COMMAND ${python} ${page_dir}/markdown_page.py ${page} ${docs}/technique.md ${bin}/docs/technique.html ../index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${docs}/frame.png ${bin}/docs/frame.png
    COMMAND ${CMAKE_COMMAND} -E copy ${linked} ${bin}/docs/technique/
    DEPENDS ${page} ${page_dir}/markdown_page.py ${docs}/technique.md ${docs}/frame.png ${linked} VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${bin}/index.html ${bin}/docs/technique.html ${copies})
endfunction()
