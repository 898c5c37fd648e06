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

# vq_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
function(vq_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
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
