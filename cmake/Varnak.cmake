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

# Precompiled headers. Most of a unit's compile time goes on parsing Qt, GoogleTest and the
# standard library, the same headers in nearly every unit, so each is parsed once per build.
# GCC only: a header compiled by GCC is used as long as the macros it was made with match,
# while clang refuses a mismatch outright (the fuzzing build is clang's). The sanitizer build
# (Debug) takes them by default; an optimised build takes them with -DVARNAK_PCH=ON, which
# spends a tenth to a fifth less processor time a unit there (the reports GCC 12 then makes
# are held back below).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VARNAK_FUZZ AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(varnak_pch_default ON)
else()
  set(varnak_pch_default OFF)
endif()
option(VARNAK_PCH "Precompile the Qt, GoogleTest and standard headers" ${varnak_pch_default})
# GCC 12 makes a false overflow report on std::string's inlined copies in an optimised build
# ("specified bound ... exceeds maximum object size", or as a "pointer overflow" of the same
# copy; inside the standard library's own string code, fixed in GCC 13). It holds the report
# back as one from a system header, except where <string> comes precompiled: then many units
# that join strings would show one. Out-of-bounds accesses are what the sanitizer build's tests
# catch as they happen.
if(VARNAK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow> $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>)
endif()

set(VARNAK_PCH_STD_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <optional> <span> <sstream> <stdexcept>
  <string> <string_view> <utility> <vector>)
set(VARNAK_PCH_QT_HEADERS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDialog> <QDir>
  <QFile> <QFontMetrics> <QGroupBox> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenu> <QMouseEvent> <QPainter> <QPointer>
  <QPushButton> <QScrollBar> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# Every test shares one precompiled header, made by this small program with exactly the
# options, macros and libraries a test gets (GCC takes a header only where they agree).
if(VARNAK_TESTS AND VARNAK_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/varnak_test_pch.cpp
    CONTENT "int main() { return 0; }\n")
  add_executable(varnak_test_pch ${CMAKE_BINARY_DIR}/varnak_test_pch.cpp)
  # Kept out of the program folder: it is no part of the program.
  set_target_properties(varnak_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  target_link_libraries(varnak_test_pch PRIVATE Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  target_compile_options(varnak_test_pch PRIVATE $<$<CONFIG:Release>:-O1>
    -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  target_precompile_headers(varnak_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <QTest> <QTemporaryDir>
    ${VARNAK_PCH_QT_HEADERS} ${VARNAK_PCH_STD_HEADERS})
endif()

# Sets out to TRUE when target links wanted, directly or through the libraries it links.
function(varnak_links_to target wanted out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      if(libs)
        foreach(lib IN LISTS libs)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND todo ${lib})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Gives the program's libraries precompiled headers. Those built against Qt's widgets share
# one, made by a small library of their own with the options and macros every one of them has;
# a larger library without them gets one of the standard headers alone. Called once at the end
# of the top CMakeLists.txt, so that every folder's libraries are known.
function(varnak_precompile_libraries)
  if(NOT VARNAK_PCH)
    return()
  endif()
  string(REPLACE ">" "$<ANGLE-R>" std "${VARNAK_PCH_STD_HEADERS}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/varnak_library_pch.cpp CONTENT "\n")
  add_library(varnak_library_pch STATIC ${CMAKE_BINARY_DIR}/varnak_library_pch.cpp)
  target_link_libraries(varnak_library_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(varnak_library_pch PRIVATE
    ${VARNAK_PCH_STD_HEADERS} ${VARNAK_PCH_QT_HEADERS})
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$"
         OR target STREQUAL "varnak_library_pch")
        continue()
      endif()
      get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      if(reuse OR own)
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources units)
      varnak_links_to(${target} Qt6::Widgets widgets)
      if(widgets AND units GREATER 0)
        target_precompile_headers(${target} REUSE_FROM varnak_library_pch)
        # The pure computations of the studies never see Qt, whose keyword macros (slots,
        # signals, emit) would take names they use.
        set(pure ${sources})
        list(FILTER pure INCLUDE REGEX "(^|/)indicators/")
        if(pure)
          set_source_files_properties(${pure} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      elseif(units GREATER_EQUAL 8)
        # A small library without Qt parses too little for a header of its own to pay.
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${std}>")
      endif()
    endforeach()
  endwhile()
endfunction()

# A GoogleTest program; each of its cases is a CTest test of its own.
#   varnak_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [DEPENDS target...])
# QT gives the test a QApplication on the offscreen platform (tests/support/qt_gtest_main.cpp);
# DEPENDS makes sure plug-ins a test loads at run time are built first.
function(varnak_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  foreach(source IN LISTS T_SOURCES)
    if(source MATCHES "\\.c$")
      # The shared header is C++; a C unit of a test goes without, and stays out of the
      # unity build, whose C unit would otherwise ask for a C header.
      set_source_files_properties(${source} PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # In the optimised build the program's own code is built as users get it; the test code
  # around it is optimised less, which cuts its compile time by a third or more and changes
  # nothing it checks.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(T_QT)
    target_link_libraries(${name} PRIVATE varnak_qt_gtest_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # Every test is compiled against Qt's widget and test modules, even one that never makes a
  # widget, so that all of them agree with the one precompiled header.
  target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock ${T_LIBS})
  if(VARNAK_PCH)
    # No test finds its data through QFINDTESTDATA; the folder macros Qt's test module adds
    # differ from folder to folder and would keep the tests from sharing the header.
    target_compile_options(${name} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    target_precompile_headers(${name} REUSE_FROM varnak_test_pch)
  endif()
  target_compile_definitions(${name} PRIVATE
    VARNAK_BIN_DIR="${VARNAK_BIN_DIR}"
    VARNAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VARNAK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # The cases are listed as soon as the program is built, alongside the rest of the build (a
  # test program sets the offscreen platform itself); listed when the tests run, every test
  # program would be started in turn, one after another, before the first test.
  gtest_discover_tests(${name}
    DISCOVERY_MODE POST_BUILD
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
