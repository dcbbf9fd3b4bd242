# Runs one macro source in the real zeq binary, headless, and compares its log
# (standard output) with the expected file. Called by CTest with -D ZEQ=...
# -D SOURCE=... -D EXPECTED=... When NAME.args lies beside the source, its
# lines are the command-line arguments instead, one argument a line (a macro
# file, a macro name, its arguments); "@DIR@" stands for the source's folder
# and "@PROBE@" for the picture probe (-D PICTURE_PROBE=...).
# The program's exit status must be 0, or the number in NAME.status. The run
# gets a temporary folder of its own (TEMP), which is also its working folder
# and which it must leave empty.
include(${CMAKE_CURRENT_LIST_DIR}/support/headless_run.cmake)
get_filename_component(folder ${SOURCE} DIRECTORY)
get_filename_component(base ${SOURCE} NAME_WE)
set(arguments ${SOURCE})
if(EXISTS ${folder}/${base}.args)
  file(STRINGS ${folder}/${base}.args arguments)
  list(TRANSFORM arguments REPLACE "@DIR@" "${folder}")
  list(TRANSFORM arguments REPLACE "@PROBE@" "${PICTURE_PROBE}")
endif()
zeq_temp_folder(macro-${base} temp)
execute_process(
  COMMAND ${launcher} ${ZEQ} ${arguments}
  WORKING_DIRECTORY ${temp}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 50)
file(GLOB_RECURSE left_over LIST_DIRECTORIES true ${temp}/*)
file(REMOVE_RECURSE ${temp})
if(left_over)
  message(FATAL_ERROR "the run left files in its temporary folder: ${left_over}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  set(actual_file ${CMAKE_CURRENT_BINARY_DIR}/${base}.actual)
  file(WRITE ${actual_file} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${actual_file} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "log differs from ${EXPECTED} (exit ${result}):\n${difference}\nstderr:\n${errors}")
endif()
set(expected_status 0)
if(EXISTS ${folder}/${base}.status)
  file(STRINGS ${folder}/${base}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT result STREQUAL expected_status)
  message(FATAL_ERROR "exit status ${result}, expected ${expected_status}\nstderr:\n${errors}")
endif()
