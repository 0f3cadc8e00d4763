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

# A GoogleTest program, registered with CTest as one test.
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
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 600)
endfunction()
