# Shared build conventions for every component.

set(VEK_WARNINGS -Wall -Wextra)
# The test command builds with -Werror, so that the tree stays warning-free.
option(VEK_WERROR "Treat warnings as errors" OFF)
if(VEK_WERROR)
  list(APPEND VEK_WARNINGS -Werror)
endif()

if(VEK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Indexes into std::array, span and string_view are checked too: a table
  # inside a state object overflows into its neighbour, not into a redzone.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# The fuzz build instruments every library for libFuzzer's coverage and
# checks it with the sanitizers; the targets themselves live in fuzz/.
option(VEK_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VEK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_compile_definitions(VEK_FUZZ _GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every include names its component from the top of the tree
# ("vcode/vcode.h"), so no component exports a directory of its own.
include_directories(${PROJECT_SOURCE_DIR})

# vek_library(name SOURCES... [DEPS libs...]): a static library.
function(vek_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VEK_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# vek_tool(name SOURCES... [DEPS libs...]): a command-line tool in build/bin,
# installed into bin/ of the installation tree.
function(vek_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VEK_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  set_property(GLOBAL APPEND PROPERTY VEK_TOOLS ${name})
endfunction()

# vek_tests(): the component's test directory, when tests are built.
macro(vek_tests)
  if(VEK_TESTS)
    add_subdirectory(test)
  endif()
endmacro()

# vek_test(name SOURCES... [DEPS libs...] [TOOLS targets...] [LABELS labels...]
#          [DEFINITIONS defs...]): a GoogleTest executable registered with
# CTest. TOOLS names targets the test runs; they are built first and tools
# are found through VEK_BIN_DIR.
function(vek_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;TOOLS;LABELS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-bin)
  target_compile_options(${name} PRIVATE ${VEK_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VEK_BIN_DIR="${VEK_BIN_DIR}"
    VEK_TREE_DIR="${VEK_TREE_DIR}"
    VEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VEK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ${A_DEFINITIONS})
  if(A_TOOLS)
    add_dependencies(${name} ${A_TOOLS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
endfunction()

include(GoogleTest)
