# zeq_test_program(<name> SOURCES <files>... LIBS <targets>...)
# One GoogleTest program; each of its tests becomes a CTest test, run on Qt's
# offscreen platform.
function(zeq_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(NOT "zeq_qt_test_main" IN_LIST ARG_LIBS)
    list(APPEND ARG_LIBS GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # The tests' own code compiles at -O1, in far less time than at -O2: the
  # work they time and check runs in the libraries, which keep the flags
  # users run. A sanitized build exists to run those libraries under the
  # sanitizers: there the tests' code is not optimized at all, which compiles
  # a third faster again.
  if(ZEQ_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  endif()
  # Listing the tests of a sanitized program on a busy machine can take longer
  # than the 5 s CMake allows by default.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${ZEQ_TEST_FONTS}" TIMEOUT 60
               LABELS unit)
  # The sanitized CI stage runs each program whole (see .ci/run); it finds
  # them in test_programs.txt of the build folder.
  set_property(GLOBAL APPEND PROPERTY ZEQ_TEST_PROGRAMS "$<TARGET_FILE:${name}>")
endfunction()

# Writes test_programs.txt into the build folder: one test program a line.
function(zeq_write_test_program_list)
  get_property(programs GLOBAL PROPERTY ZEQ_TEST_PROGRAMS)
  list(JOIN programs "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_programs.txt CONTENT "${lines}\n")
endfunction()

# zeq_library(<folder> [DEPS <targets>...] [TEST_LIBS <targets>...] [EXCLUDE <subfolder>]
#             [OWN_TESTS <files>...])
# Builds every .cpp below the current folder except the *_test.cpp files (and
# those below the excluded subfolder, a library of its own) into the static
# library zeq_<folder>; the tests beside the code become one program, except
# OWN_TESTS, which the folder builds into a program of their own.
function(zeq_library folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;TEST_LIBS;OWN_TESTS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCLUDE}/")
  endif()
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(ARG_OWN_TESTS)
    list(TRANSFORM ARG_OWN_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM tests ${ARG_OWN_TESTS})
  endif()

  add_library(zeq_${folder} STATIC ${sources})
  target_include_directories(zeq_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(zeq_${folder} PUBLIC ${ARG_DEPS} Threads::Threads)
  zeq_test_program(zeq_${folder}_tests SOURCES ${tests} LIBS zeq_${folder} ${ARG_TEST_LIBS})
endfunction()
