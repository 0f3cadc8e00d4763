# Build helpers shared by every folder.

# A library the program loads by file name from its program folder: <name>.so, C exports
# with default visibility.
function(varnak_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    C_VISIBILITY_PRESET default
    CXX_VISIBILITY_PRESET default
    LIBRARY_OUTPUT_DIRECTORY ${VARNAK_BIN_DIR})
endfunction()

include(GoogleTest)

# A GoogleTest program; each of its cases is a CTest test of its own.
#   varnak_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [DEPENDS target...])
# QT gives the test a QApplication on the offscreen platform (tests/support/qt_gtest_main.cpp);
# DEPENDS makes sure plug-ins a test loads at run time are built first.
function(varnak_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_QT)
    target_link_libraries(${name} PRIVATE varnak_qt_gtest_main Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    VARNAK_BIN_DIR="${VARNAK_BIN_DIR}"
    VARNAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VARNAK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # The cases are listed when the tests run (the Qt programs need the offscreen platform, which
  # the test command sets, to list them).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 600)
endfunction()

# A fuzz target: a libFuzzer entry LLVMFuzzerTestOneInput in SOURCES, linked with LIBS.
#   varnak_fuzz_target(NAME SOURCES a.cpp LIBS lib1 CORPUS dir1 dir2 [DEPENDS target...])
# Every build gets <name>_replay, a program that runs the entry over every file of the corpus
# folders, registered with CTest as fuzz_<name>, so the corpus (and every finding added to it)
# is replayed by each test run. With VARNAK_FUZZ=ON under clang it also builds the real fuzzer
# <name>_fuzzer and records it for scripts/fuzz. DEPENDS names targets the replay or the fuzzer
# needs at run time (plug-ins they load, the program writing a generated corpus).
function(varnak_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;CORPUS;DEPENDS" ${ARGN})
  set(defs VARNAK_BIN_DIR="${VARNAK_BIN_DIR}" VARNAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(VARNAK_TESTS)
    add_executable(${name}_replay ${F_SOURCES})
    target_link_libraries(${name}_replay PRIVATE varnak_fuzz_replay_main ${F_LIBS})
    target_compile_definitions(${name}_replay PRIVATE ${defs})
    set_target_properties(${name}_replay PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin ENABLE_EXPORTS ON)
    if(F_DEPENDS)
      add_dependencies(${name}_replay ${F_DEPENDS})
    endif()
    add_test(NAME fuzz_${name} COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(fuzz_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 600)
  endif()
  if(VARNAK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    target_compile_definitions(${name}_fuzzer PRIVATE ${defs})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}_fuzzer PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin ENABLE_EXPORTS ON)
    if(F_DEPENDS)
      add_dependencies(${name}_fuzzer ${F_DEPENDS})
    endif()
    add_dependencies(varnak_fuzzers ${name}_fuzzer)
    # One line per target for scripts/fuzz: the fuzzer, then its corpus folders.
    list(JOIN F_CORPUS " " corpus)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}
      CONTENT "$<TARGET_FILE:${name}_fuzzer> ${corpus}\n")
  endif()
endfunction()
