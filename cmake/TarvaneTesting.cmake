# add_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 DEPENDS target1 [TIMEOUT seconds])
# One Qt Test executable per source file with rules; run headless under CTest.
# LIBS are linked (the test kit always is). DEPENDS names what the test loads
# or runs at run time rather than links: the encoder simulator (HotelLock,
# HotelLockWithoutFloorCard), the message library (LockMsg), the translation
# database (language_db), tarvane-newdb; they are built before the test.
function(add_unit_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_unit_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE tarvane_testkit Qt6::Test ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVANE_BIN_DIR=${TARVANE_BIN_DIR}"
    TIMEOUT ${ARG_TIMEOUT})
endfunction()

# tarvane_library(NAME SOURCES a.cpp a.h ... DEPS lib... PRIVATE_DEPS lib... EXTRA file...)
# A static library of the folder's listed sources. DEPS are part of the
# library's headers and reach its users (PUBLIC); PRIVATE_DEPS are used by its
# .cpp files only. Includes name their folder from the repository root
# ("store/Sql.h").
function(tarvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;EXTRA" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_SOURCES)
    message(FATAL_ERROR "tarvane_library(${name}): list its SOURCES; unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
