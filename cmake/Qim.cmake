# Shared build settings and helpers for every target of the project.

set(QIM_WARNINGS -Wall -Wextra)
# GCC 12's optimiser reports std::string copies of short literals as
# overlapping memcpy calls of impossible sizes (a known false positive of
# -Wrestrict, gone in GCC 13); the Release build would list a dozen. The
# same inlined copies in concatenations (text + literal) and vector inserts
# come out as reads and writes past a string's inline buffer under
# -Warray-bounds, -Wstringop-overflow and -Wstringop-overread in the -O2
# test build. The clang build keeps all four, and the sanitizers check the
# real bounds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QIM_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
       -Wno-stringop-overread)
endif()

# The screen tests' xvfb-run: our wrapper, which gives every run a display
# number of its own, so that tests started together never share a server.
find_program(QIM_XVFB_RUN_PROGRAM xvfb-run)
if(QIM_XVFB_RUN_PROGRAM)
  set(XVFB_RUN "${PROJECT_SOURCE_DIR}/tests/support/xvfb-run.sh"
      CACHE FILEPATH "xvfb-run for the screen tests" FORCE)
endif()

if(QIM_SANITIZE AND QIM_TSAN)
  message(FATAL_ERROR "QIM_SANITIZE and QIM_TSAN cannot be combined")
endif()
if(QIM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitize-ignore.txt)
    # No fake stacks for use after return: clang 14's runtime leaves that
    # check off (detect_stack_use_after_return=0) and no run turns it on,
    # yet every function with locals carried the code that would switch
    # to one; without it a test file compiles in about a quarter less time.
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
  # Position-dependent executables: the sanitizers' data would otherwise need
  # millions of load-time relocations, paid at every start of a test, peer or
  # replay program (ThreadSanitizer needs them position-independent).
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(QIM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# mold (scripts/deps.sh installs it) links the large sanitizer executables in a
# fraction of the default linker's time; without it the default one is used.
option(QIM_MOLD "Link with mold when it is installed" ON)
if(QIM_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold QIM_HAVE_MOLD)
  if(QIM_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# In the fuzz preset every library is instrumented, so that libFuzzer gets
# coverage feedback from the code under test, not only from the target file.
option(QIM_FUZZ_INSTRUMENT "Instrument all code for libFuzzer coverage" OFF)
# libFuzzer programs in the fuzz preset (clang); in the other builds the fuzz
# targets of a folder are linked with a small driver that replays the files
# given on its command line (one link a folder, not one a target).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND QIM_FUZZ_INSTRUMENT)
  set(QIM_LIBFUZZER ON)
else()
  set(QIM_LIBFUZZER OFF)
endif()
if(QIM_FUZZ_INSTRUMENT AND QIM_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# What the program ships, as ui/shell stages it: the home folder that
# home.zip packs (resources/home with the skins' rendered images) and the
# resources copied beside the program (with the application images).
set(QIM_STAGED_HOME_DIR ${PROJECT_BINARY_DIR}/ui/shell/home-stage/home)
set(QIM_STAGED_RESOURCES_DIR ${PROJECT_BINARY_DIR}/ui/shell/resources)

# qim_use_staged_home(target) — the target reads the staged home and resources
# (QIM_STAGED_HOME, QIM_STAGED_RESOURCES) and the image manifest
# (QIM_ARTWORK_MANIFEST), and is built after them.
function(qim_use_staged_home target)
  target_compile_definitions(${target} PRIVATE QIM_STAGED_HOME="${QIM_STAGED_HOME_DIR}"
    QIM_STAGED_RESOURCES="${QIM_STAGED_RESOURCES_DIR}"
    QIM_ARTWORK_MANIFEST="${PROJECT_SOURCE_DIR}/resources/artwork/manifest.tsv")
  add_dependencies(${target} qim_home_stage qim_resources)
endfunction()

# ccache caches the making of a precompiled header (the test binaries' one
# of GoogleTest) only when its sloppiness allows pch_defines and time_macros:
# when it is the launcher, they join the user's settings.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 ccache)
  execute_process(COMMAND ${ccache} -k sloppiness OUTPUT_VARIABLE sloppiness
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[ \t]*,[ \t]*" ";" sloppiness "${sloppiness}")
  list(APPEND sloppiness pch_defines time_macros)
  list(REMOVE_DUPLICATES sloppiness)
  list(REMOVE_ITEM sloppiness "")
  string(REPLACE ";" "," sloppiness "${sloppiness}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${sloppiness}
                                  ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The sanitizer builds link each library as a shared one: a static library's
# code and sanitizer data would otherwise be copied into each of the eighty
# large test binaries that use it (about 20 GB of disk for one build, and most
# of the link time on a small machine).
option(QIM_SHARED_LIBS "Build the project's libraries as shared libraries" OFF)
if(QIM_SHARED_LIBS)
  set(QIM_LIBRARY_TYPE SHARED)
else()
  set(QIM_LIBRARY_TYPE STATIC)
endif()

# qim_add_library(name SOURCES ... [DEPS ...]) — one library per source folder.
function(qim_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} ${QIM_LIBRARY_TYPE} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QIM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qim_unity_build(name [ALONE files...]) — the library's files compiled in batches of
# 32 (eight in optimized builds), each batch one translation unit: the headers they
# share are parsed once a batch, not once a file (a library of 24 files under the
# sanitizers: 135 s of CPU down to 30 s in batches of eight; 21 files of ui/stock:
# 14.4 s in three batches, 5.1 s in one). Test binaries keep batches of eight: their
# files' own code, not the headers, is most of their time, and larger batches were
# no faster. Names in anonymous namespaces must then differ between the library's
# files; ALONE names the files (relative to the folder) whose file-local names clash
# with another file's, or that follow X11's macros, compiled one by one. DEBUG_ONLY:
# optimized builds compile the library file by file (its speed is measured there).
option(QIM_UNITY "Compile the libraries marked for it in batches of files" ON)
function(qim_unity_build name)
  cmake_parse_arguments(ARG "DEBUG_ONLY" "" "ALONE" ${ARGN})
  if(ARG_DEBUG_ONLY AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(QIM_UNITY)
    # Optimized builds keep batches of eight: in one of 32 files the compiler
    # inlines less (its growth limits are per translation unit), and the data
    # set's parse ran 1.6 times slower.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      set(batch 32)
    else()
      set(batch 8)
    endif()
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # A test of an included file may derive from that file's anonymous-namespace
    # fixture; GCC warns of it only outside the main file.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(file IN LISTS ARG_ALONE)
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

# qim_optimize_in_debug(name files...) — the files (relative to the folder) are
# compiled optimized in the Debug trees too, still under the sanitizers: the
# number arithmetic of key generation and signatures and the cipher rounds ran
# at -O0 for about a quarter of the sanitizer tests' CPU time. Each is
# compiled alone (a batch has one set of flags).
function(qim_optimize_in_debug name)
  foreach(file IN LISTS ARGN)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_source_files_properties(${file} TARGET_DIRECTORY ${name} PROPERTIES
      SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>")
  endforeach()
endfunction()

# qim_lock_checks(name) — under clang the lock rules of the thread-safety
# annotations (base/sys/ThreadSafety.h) are errors.
function(qim_lock_checks name)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The beta group checks the lock order (acquired_before) too.
    target_compile_options(${name} PRIVATE -Wthread-safety -Wthread-safety-beta
                                           -Werror=thread-safety -Werror=thread-safety-beta)
  endif()
endfunction()

# qim_net_checks(name) — the network road's stricter checks: every family
# hook overrides (none hides a base one), and the lock rules.
function(qim_net_checks name)
  target_compile_options(${name} PRIVATE -Wsuggest-override -Woverloaded-virtual)
  qim_lock_checks(${name})
endfunction()

# qim_add_test(name SOURCES ... DEPS ... [LABELS ...] [SHARDS n] [NO_UNITY]) — one GoogleTest
# binary per folder, registered with CTest.
# NO_UNITY: the binary's files are compiled one by one (files whose names still clash).
# SHARDS n: for a binary whose cases mostly wait (on peers, on time-outs): it runs as n CTest
# tests, <name>_1of<n> ... <name>_<n>of<n>, each taking every n-th case (GoogleTest's
# sharding), so that CTest runs them side by side instead of one binary holding a job for
# minutes; they start before the other tests.
# qim_add_quote_peer_parts(target) — the parts of quote_peer (all but its main,
# tests/peers/CMakeLists.txt) for a test or benchmark that reads the peer's
# generated market or answers directly.
function(qim_add_quote_peer_parts target)
  target_link_libraries(${target} PRIVATE quote_peer_parts)
endfunction()

# qim_label_dates(tests...) — the tests get the label "dates" when the calling folder is one of
# QIM_DATES_TEST_FOLDERS (tests/CMakeLists.txt): they read the date or the clock of the day,
# and scripts/test_dates.sh runs them at other moments.
function(qim_label_dates)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(prefix IN LISTS QIM_DATES_TEST_FOLDERS)
    if(folder STREQUAL prefix OR folder MATCHES "^${prefix}/")
      set_property(TEST ${ARGN} APPEND PROPERTY LABELS dates)
      return()
    endif()
  endforeach()
endfunction()

function(qim_add_test name)
  cmake_parse_arguments(ARG "NO_UNITY" "SHARDS" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QIM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qim_test_main Threads::Threads)
  # Every test file includes GoogleTest: parsing it once for all binaries,
  # not once per file, takes a large share off the sanitizer build's time.
  target_precompile_headers(${name} REUSE_FROM qim_test_main)
  # Test files compiled in batches too: the project headers a binary's files share,
  # and the inline code they instantiate, are compiled once a batch, not once a file.
  if(QIM_UNITY AND NOT ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A test of an included file derives from that file's anonymous-namespace fixture;
    # GCC warns of it only outside the main file.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  set(tests "")
  if(ARG_SHARDS GREATER 1)
    foreach(i RANGE 1 ${ARG_SHARDS})
      set(test ${name}_${i}of${ARG_SHARDS})
      math(EXPR index "${i} - 1")
      # The shard in the command, where a later ENVIRONMENT property cannot drop it.
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${ARG_SHARDS}
                                    GTEST_SHARD_INDEX=${index} $<TARGET_FILE:${name}>)
      # Without a record of earlier runs CTest starts the tests of highest cost first.
      set_tests_properties(${test} PROPERTIES COST 1000)
      list(APPEND tests ${test})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(ARG_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SHARDS GREATER 1)
    qim_long_test(${name} ${tests})
  endif()
  qim_label_dates(${tests})
  if("tsan" IN_LIST ARG_LABELS)
    add_dependencies(qim_tsan_tests ${name})
  endif()
endfunction()

# qim_add_run_gtk_test(name SOURCES files... LIBS libraries...) — a test binary of the running
# program under Xvfb (tests/ui/shell/support/RunGtk.h): it starts scripts/run.sh with this
# build's qim, quote_peer and trading_peer (QIM_RUN_SCRIPT, QIM_RUN_BUILD) on scratch folders.
# qim's run ends through its termination steps, so the shell's leak suppressions apply.
function(qim_add_run_gtk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QIM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qim_test_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QIM_RUN_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/run.sh" QIM_RUN_BUILD="${PROJECT_BINARY_DIR}")
  add_dependencies(${name} qim quote_peer trading_peer)
  qim_use_staged_home(${name})
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp" $<TARGET_FILE:${name}>)
  set(env ${QIM_GTK_TEST_ENV})
  list(FILTER env EXCLUDE REGEX "^LSAN_OPTIONS=")
  list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/ui/shell/gtk/lsan.supp")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 LABELS xvfb)
  qim_label_dates(${name})
  qim_screen_test_slots(${name})
endfunction()

# qim_screen_test_slots(test) — a test that runs qim and its peers beside itself: counted as two
# of ctest's slots, so that a parallel run does not starve their screens. Two slots fall free
# together only when such a test ends, so these tests go first (the highest cost, where no
# measured costs exist): they follow one another from the start beside the others instead of
# waiting for the end of the run, one at a time with slots idle.
function(qim_screen_test_slots test)
  set_tests_properties(${test} PROPERTIES PROCESSORS 2 COST 10000)
  qim_long_test(${test} ${test})
endfunction()

# qim_long_test(target tests...) — the tests take longest and mostly wait (on their peers, on
# qim's screens): label "long", and their binary joins qim_long_tests, which scripts/test.sh
# builds first, so that they run while the other binaries are built beside them.
function(qim_long_test target)
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS long)
  add_dependencies(qim_long_tests ${target})
endfunction()

# qim_add_fuzzer(name SOURCE file DEPS ... [DEFINES ...] [ALONE] [MALLOC_LIMIT_MB n]) — the
# corpus lives in fuzz/corpus/<name>/. Each target is also registered with CTest as
# fuzz_<name>, a replay of its committed corpus. DEFINES are the target's own macros
# (NAME or NAME=value). MALLOC_LIMIT_MB bounds any one allocation, in the replay
# (through AddressSanitizer) and in libFuzzer runs (the flags file beside the binary,
# which scripts/fuzz.sh passes on).
# In the fuzz preset each target is a libFuzzer program of its own. Otherwise the targets of a
# folder are compiled into one replay program, <folder>_fuzz_replay, which runs the
# target named by its first argument: one link for the folder, not one per target. There
# each target is a generated file that renames its entry, defines its macros and includes
# its source; these files are compiled in batches of eight (the headers a folder's targets
# share, most of a target's compile time, are then parsed once a batch), so the targets
# of a folder must not define the same names, in anonymous namespaces or not. ALONE
# compiles the target by itself (a source built more than once with other macros).
function(qim_add_fuzzer name)
  cmake_parse_arguments(ARG "ALONE" "SOURCE;MALLOC_LIMIT_MB" "DEPS;DEFINES" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set(flags "")
  if(ARG_MALLOC_LIMIT_MB)
    set(flags -malloc_limit_mb=${ARG_MALLOC_LIMIT_MB})
  endif()
  if(QIM_LIBFUZZER)
    add_executable(${name} ${ARG_SOURCE})
    target_compile_options(${name} PRIVATE ${QIM_WARNINGS} -fsanitize=fuzzer)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    if(flags)
      file(GENERATE OUTPUT $<TARGET_FILE_DIR:${name}>/${name}.flags CONTENT "${flags}\n")
    endif()
    add_test(NAME fuzz_${name} COMMAND ${name} -runs=0 ${flags} ${corpus})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    set(replay ${folder}_fuzz_replay)
    if(NOT TARGET ${replay})
      add_executable(${replay})
      target_compile_options(${replay} PRIVATE ${QIM_WARNINGS})
      target_link_libraries(${replay} PRIVATE qim_fuzz_replay)
      if(QIM_UNITY)
        set_target_properties(${replay} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      endif()
    endif()
    string(MAKE_C_IDENTIFIER "qim_fuzz_entry_${name}" entry)
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    set(macros "#define LLVMFuzzerTestOneInput ${entry}\n")
    set(unmacros "#undef LLVMFuzzerTestOneInput\n")
    foreach(def IN LISTS ARG_DEFINES)
      if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
        string(APPEND macros "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
        string(APPEND unmacros "#undef ${CMAKE_MATCH_1}\n")
      else()
        string(APPEND macros "#define ${def} 1\n")
        string(APPEND unmacros "#undef ${def}\n")
      endif()
    endforeach()
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_unit.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT [=[
// The fuzz target @name@ in the folder's replay program.
#include "fuzz/ReplayRegistry.h"
@macros@#include "@source@"
@unmacros@[[maybe_unused]] static const bool @entry@_registered = QimFuzzRegister("@name@", @entry@);
]=] @ONLY)
    target_sources(${replay} PRIVATE ${unit})
    if(ARG_ALONE)
      set_source_files_properties(${unit} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    target_link_libraries(${replay} PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz_${name} COMMAND ${replay} ${name} ${corpus})
    if(ARG_MALLOC_LIMIT_MB)
      set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0:max_allocation_size_mb=${ARG_MALLOC_LIMIT_MB}")
    endif()
  endif()
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()

# qim_add_bench(name SOURCES ... DEPS ...) — linked with bench/support/RatioMain.cpp,
# which prints our time against the reference for each case "BM_<Case>_Ours..."
# and its anchors "BM_<Case>_Ref...". Binaries land in build/<preset>/bench/.
function(qim_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QIM_WARNINGS})
  target_link_libraries(${name} PRIVATE qim_bench_main)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

find_package(Threads REQUIRED)
if(QIM_TESTS)
  find_package(GTest REQUIRED)
  # The binaries of the ThreadSanitizer run (label tsan), which scripts/test.sh builds.
  add_custom_target(qim_tsan_tests)
  # The binaries of the tests of label long (qim_long_test) and every test peer.
  add_custom_target(qim_long_tests)
endif()
if(QIM_BENCH)
  find_package(benchmark REQUIRED)
endif()
