# Shared target helpers: one place decides warnings, sanitizers and test registration.

set(VQ_WARNINGS -Wall -Wextra -Wpedantic)
if(VQ_WERROR)
  list(APPEND VQ_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports overlapping copies inside std::string's own operator+ (GCC bug 105329,
# mended in GCC 13): every "literal" + std::string in the Release build can trip it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_BUILD_TYPE STREQUAL "Release")
  list(APPEND VQ_WARNINGS -Wno-restrict)
endif()

if(VQ_FUZZ)
  # Coverage instrumentation for every library; the fuzzer main is linked into each target.
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT VQ_SANITIZE)
    set(VQ_SANITIZE "address;undefined")
  endif()
endif()

if(VQ_SANITIZE)
  string(REPLACE ";" "," vq_sanitizers "${VQ_SANITIZE}")
  add_compile_options(-fsanitize=${vq_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${vq_sanitizers})
endif()

# The core's layers, lowest first. A library sees the headers of its own layer and of those below
# it; a front end sees the whole core and its own folder, never another front end's. The build
# enforces this: each library compiles against a view of the tree that holds only the folders it
# may include (links made at configure time), so an include that reaches up does not compile.
# scripts/check-layers says the same for every file, with the reason.
set(VQ_CORE_LAYERS address resources project net content engine export session)

# vq_layer_view(folder out): the include root of the libraries defined in folder (relative to the
# source tree).
function(vq_layer_view folder out)
  set(visible platform common)
  if(folder MATCHES "^core/([a-z_]+)")
    foreach(layer ${VQ_CORE_LAYERS})
      list(APPEND visible core/${layer})
      if(layer STREQUAL CMAKE_MATCH_1)
        break()
      endif()
    endforeach()
  elseif(NOT folder MATCHES "^(platform|common)")
    foreach(layer ${VQ_CORE_LAYERS})
      list(APPEND visible core/${layer})
    endforeach()
    # The window program's model does not see its widgets; its widgets see the model.
    string(REGEX MATCH "^(desktop/model|[a-z_]+)" own "${folder}")
    list(APPEND visible ${own})
  endif()
  string(REPLACE "/" "_" key "${folder}")
  set(root ${PROJECT_BINARY_DIR}/layer_views/${key})
  foreach(path ${visible})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${path} AND NOT EXISTS ${root}/${path})
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# vq_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]): its headers are seen
# through the view of the folder that defines it.
function(vq_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  vq_layer_view("${folder}" view)
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vq_add_test(name SOURCES ... DEPS ...): one GoogleTest binary, its cases registered with CTest
# and labelled with the binary's name (ctest -L net_tests runs that binary's cases).
function(vq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" LABELS ${name})
endfunction()

# vq_add_fuzzer(name SOURCES ... DEPS ...): a libFuzzer target (fuzz preset only).
function(vq_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# vq_add_qt_test(name SOURCES ... DEPS ... [DISPLAY]): a GoogleTest binary that drives windows,
# around tests/support/qt_test_main.cpp. Without DISPLAY its cases draw offscreen and register one
# by one; with DISPLAY (the web engine needs one) the binary runs once under xvfb-run, so that the
# engine starts once for all its cases.
function(vq_add_qt_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vq_test_qt GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(NOT ARG_DISPLAY)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "VQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    return()
  endif()
  target_compile_definitions(${name} PRIVATE VQ_TEST_NEEDS_DISPLAY)
  find_program(VQ_XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME ${name} COMMAND ${VQ_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VQ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
