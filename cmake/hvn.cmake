# Sources are compiled in batches (a unity build, cmake/batches.cmake): most of a source's
# compile time was parsing the standard library, fmt and GoogleTest, which a batch parses once.
# Helpers in unnamed namespaces therefore need names unique within their library or program.
option(HVN_UNITY "Compile the sources of each library and program in batches" ON)
include(${CMAKE_CURRENT_LIST_DIR}/batches.cmake)

# Precompiled common headers per target: with batches they cost more than they save (loading a
# program's ~100 MB header into every batch), so they are off by default.
option(HVN_PCH "Precompile the common standard headers per target" OFF)
set(HVN_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <functional> <limits> <memory> <mutex> <optional> <span> <string> <string_view>
  <thread> <utility> <vector> <fmt/format.h>)
function(hvn_precompile target)
  if(HVN_PCH)
    target_precompile_headers(${target} PRIVATE ${HVN_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# lld links the large test programs in well under half the CPU time of the default linker (most
# of a sanitizer build's link steps); the default linker stays where lld is missing.
option(HVN_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(HVN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld HVN_HAVE_LLD)
  if(HVN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Test programs, and the programs tests run, are collected in the target hvn_tests so that a
# build that only runs tests (the sanitizer passes) builds nothing else.
function(hvn_test_needs)
  set_property(GLOBAL APPEND PROPERTY HVN_TEST_TARGETS ${ARGN})
endfunction()

# hvn_test_links_after(<test program> <targets...>): the programs and libraries a test program
# starts or loads are built before it links, so that building the test program alone builds them.
# A dependency of the link only: add_dependencies would hold back every compile of the test program
# (its longest, under the sanitizers) until they are linked, at the end of the build.
function(hvn_test_links_after test)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
  endforeach()
  hvn_test_needs(${ARGN})
endfunction()

# hvn_link_tree(<source> <link>): <link> names the folder or file <source>; a folder that holds a
# library of its own somewhere below (a folder with a CMakeLists.txt) becomes a folder of links to
# its other entries instead, so that the library above cannot name the one below.
function(hvn_link_tree source link)
  if(IS_DIRECTORY ${source})
    file(GLOB_RECURSE own_lists ${source}/*/CMakeLists.txt)
  else()
    set(own_lists "")
  endif()
  if(NOT own_lists)
    set(linked "")
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} linked)
    endif()
    if(NOT linked STREQUAL source)
      cmake_path(GET link PARENT_PATH parent)
      file(MAKE_DIRECTORY ${parent})
      file(REMOVE_RECURSE ${link})
      file(CREATE_LINK ${source} ${link} SYMBOLIC)
    endif()
    return()
  endif()
  # Made afresh, so that no link outlives the entry it named; a new entry configures again.
  file(REMOVE_RECURSE ${link})
  file(MAKE_DIRECTORY ${link})
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
  foreach(entry IN LISTS entries)
    if(NOT EXISTS ${source}/${entry}/CMakeLists.txt)
      hvn_link_tree(${source}/${entry} ${link}/${entry})
    endif()
  endforeach()
endfunction()

# hvn_export_folder(<target>): the headers of the current source folder become reachable as
# "<folder>/..." only by the target and what links it, so that the build refuses an include that
# goes up the layer order (README): the target's public include folder is include/<target> in the
# build folder, which holds nothing but links to its source folders, instead of the tree's root.
# A folder below that is a library of its own is not reachable through it (QD's runtime/ and
# interpreter/ are not through hvn_qd's). Tests, benchmarks and fuzz targets keep the tree's root.
function(hvn_export_folder target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  hvn_link_tree(${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder})
  target_include_directories(${target} PUBLIC ${root})
  set_property(TARGET ${target} PROPERTY HVN_INCLUDE_ROOT ${root})
endfunction()

# hvn_library(<target> DEPS <libs...>)
# One static library per source folder; sources are the .cpp files of the folder and of every
# folder below it, but a folder below with a CMakeLists.txt of its own is a library (or a part of
# one, hvn_library_part) of its own.
function(hvn_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  # Paths relative to the folder, so that the checkout's own path (which may hold a "+") never
  # reaches a regular expression.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS own_lists)
    get_filename_component(sub ${list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} STATIC ${srcs})
  hvn_export_folder(${target})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  hvn_precompile(${target})
endfunction()

# hvn_game_arithmetic(<target>): the library computes with values a game's data chooses (the data
# model, the runtime and its interpreter). Its integers wrap, as on the platform the games and their
# replays were made on, so no sanitizer reports a wrap there, whatever a compiler's version makes of
# -fwrapv; a float converted to an integer out of range is reported in every sanitizer build
# (gcc's -fsanitize=undefined leaves that check out): such conversions go through QD_FloatToInt.
function(hvn_game_arithmetic target)
  target_compile_options(${target} PRIVATE -fwrapv)
  if(HVN_SANITIZE OR HVN_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=signed-integer-overflow
                           -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
  endif()
endfunction()

# hvn_library_part(<target>): the .cpp files of the current folder join <target>, a library made
# in another folder, whose include folder then also reaches this folder's headers (QD/interpreter
# in hvn_runtime: the runtime and the interpreter use each other).
function(hvn_library_part target)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${target} PRIVATE ${srcs})
  hvn_export_folder(${target})
endfunction()

# hvn_test(<target> [SUBFOLDERS] DEPS <libs...> [LONG <tests...>] [ALONE <tests...>]): one GoogleTest program per
# test folder; with SUBFOLDERS it also takes the sources of the folders below (but data/), for a
# library whose tests follow its own subfolders. LONG names the program's tests (full GoogleTest
# names, or Suite.* for a suite whose tests share a costly set-up and so one process) that take far
# longer than the rest: ctest starts them first (a fresh clone has no timings to order by, and a
# long test started last holds up the end of the run), and a sharded pass runs each in a process
# of its own beside the shards, which would otherwise wait on it. ALONE names
# tests that need a process no other test has run in (so do they in the ASan pass). Every test
# runs in a scratch working directory of its own (tests/support) and is stopped after
# HVN_TEST_TIMEOUT seconds, so a wait that never ends fails instead of hanging the run.
set(HVN_TEST_TIMEOUT 120 CACHE STRING "Seconds one test may run before ctest stops it")
# Under the sanitizers a test program takes about a second of CPU to start and exit, more than
# most tests take: the ASan pass runs each program as HVN_TEST_SHARDS processes (GoogleTest's
# sharding, each shard's tests in turn, each with its scratch folder) instead of one process a
# test. 0 keeps one ctest test per GoogleTest test, as the normal build runs them.
set(HVN_TEST_SHARDS 0 CACHE STRING "Processes per test program; 0: one process a test")
# A pass that runs a few suites (the TSan pass, scripts/test) names the test sources that define
# them: a program holding any of them compiles only those and its sources that define no test
# (helpers); the other programs keep all of theirs.
set(HVN_TEST_SOURCES "" CACHE STRING "Test sources (paths in the tree) a program is cut down to")
function(hvn_test target)
  cmake_parse_arguments(ARG "SUBFOLDERS" "" "DEPS;LONG;ALONE" ${ARGN})
  if(ARG_SUBFOLDERS)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "^data/")
    list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  if(HVN_TEST_SOURCES)
    set(kept "")
    set(listed FALSE)
    foreach(src IN LISTS srcs)
      file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${src})
      if(path IN_LIST HVN_TEST_SOURCES)
        list(APPEND kept ${src})
        set(listed TRUE)
      else()
        file(STRINGS ${src} tests REGEX "^(TYPED_)?TEST(_F|_P)?\\(" LIMIT_COUNT 1)
        if(NOT tests)
          list(APPEND kept ${src})
        endif()
      endif()
    endforeach()
    if(listed)
      set(srcs ${kept})
    endif()
  endif()
  # The data folder's absolute path goes into a generated source of its own (see
  # tests/support/test_data_dir.hpp), never into the flags every source is compiled with.
  set(data_dir_src ${CMAKE_CURRENT_BINARY_DIR}/${target}_data_dir.cpp)
  # The build's module folder too (sys/objdetect/cascade.cpp): a test program is never installed.
  file(CONFIGURE OUTPUT ${data_dir_src} CONTENT
       "#include \"tests/support/test_data_dir.hpp\"\nconst char* hvn::test::DataDir() { return \"${CMAKE_CURRENT_SOURCE_DIR}/data\"; }\nnamespace hvn::sys::objdetect::detail { extern const char* const BuildModuleFolder = \"${HVN_MODULE_DIR}/\"; }\n")
  add_executable(${target} ${srcs} ${data_dir_src}
                 ${PROJECT_SOURCE_DIR}/tests/support/scratch_working_directory.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  hvn_precompile(${target} <gtest/gtest.h>)
  # A test program's own code is set-up and checks; the code under test is in the libraries, which
  # keep the build type's optimisation. Unoptimised, a batch of tests compiles in half the time of
  # -O1 (a quarter of -O2), and the tests run no slower.
  target_compile_options(${target} PRIVATE -O0)
  # The generated source differs in every clone, so it never comes from the cache: it compiles on
  # its own (generated sources are never batched), without the program's precompiled header.
  set_source_files_properties(${data_dir_src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  hvn_test_needs(${target})
  # Long tests start before the shards (a fresh clone has no timings to order by).
  set(long_cost 1000)
  set(shard_cost 2000)
  if(HVN_TEST_SHARDS GREATER 0)
    math(EXPR last "${HVN_TEST_SHARDS} - 1")
    # A shard holds an eighth of its program's tests at 8 shards, a half at 2; a long test is one.
    math(EXPR timeout "${HVN_TEST_TIMEOUT} * 4")
    math(EXPR shard_timeout "${HVN_TEST_TIMEOUT} * 32 / ${HVN_TEST_SHARDS}")
    set(rest "")
    set(own ${ARG_LONG} ${ARG_ALONE})
    if(own)
      list(JOIN own ":" own)
      set(rest --gtest_filter=-${own})
    endif()
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_shard${shard} COMMAND ${target} ${rest})
      set_tests_properties(${target}_shard${shard} PROPERTIES TIMEOUT ${shard_timeout}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${HVN_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      # The shards of a program with long tests are longer still (test_shell's two took 257 s each
      # of a 413 s pass on eight cores, started after the short programs): they start first.
      if(ARG_LONG)
        set_tests_properties(${target}_shard${shard} PROPERTIES COST ${shard_cost})
      endif()
    endforeach()
    foreach(test IN LISTS ARG_LONG ARG_ALONE)
      add_test(NAME ${test} COMMAND ${target} --gtest_filter=${test})
      # A name that no longer names a test would pass having run nothing.
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout}
        FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    endforeach()
    foreach(test IN LISTS ARG_LONG)
      set_tests_properties(${test} PROPERTIES COST ${long_cost})
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${HVN_TEST_TIMEOUT}
                         TEST_LIST ${target}_TESTS)
    # The discovered tests exist only when ctest runs: their costs are set in a file it reads
    # after the list of tests. A parameterised test's name there may go on with its value
    # ("  # GetParam() = ...").
    if(ARG_LONG)
      set(costs_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
      file(WRITE ${costs_file} "set(long_tests [==[${ARG_LONG}]==])\n"
        "foreach(test IN LISTS ${target}_TESTS)\n"
        "  foreach(long IN LISTS long_tests)\n"
        "    string(FIND \"\${test}\" \"\${long}  #\" at)\n"
        "    if(test STREQUAL long OR at EQUAL 0)\n"
        "      set_tests_properties(\"\${test}\" PROPERTIES COST ${long_cost})\n"
        "    endif()\n"
        "  endforeach()\n"
        "endforeach()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${costs_file})
    endif()
  endif()
endfunction()

# hvn_bench(<target> DEPS <libs...>)
function(hvn_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${target}*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)
