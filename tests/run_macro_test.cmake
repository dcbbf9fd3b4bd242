# Runs one macro source in the real zeq binary, headless, and compares its log
# (standard output) with the expected file. Called by CTest with -D ZEQ=...
# -D SOURCE=... -D EXPECTED=... When NAME.args lies beside the source, its
# lines are the command-line arguments instead, one argument a line (a macro
# file, a macro name, its arguments); "@DIR@" stands for the source's folder.
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
get_filename_component(folder ${SOURCE} DIRECTORY)
get_filename_component(base ${SOURCE} NAME_WE)
set(arguments ${SOURCE})
if(EXISTS ${folder}/${base}.args)
  file(STRINGS ${folder}/${base}.args arguments)
  list(TRANSFORM arguments REPLACE "@DIR@" "${folder}")
endif()
execute_process(
  COMMAND ${ZEQ} ${arguments}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 50)
# The start-up lines of the library load are not the macro's log.
# Only the library's own lines go: a macro's later loads log the same shapes.
string(REGEX REPLACE "^load sources from file '[^\n]*zeq\\.lib'\n([0-9]+ source lines[^\n]*\n|-- [^\n]*\n)*[0-9]+ sections of [0-9]+ loaded\n" ""
       actual "${actual}")
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  get_filename_component(name ${SOURCE} NAME_WE)
  set(actual_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual)
  file(WRITE ${actual_file} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${actual_file} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "log differs from ${EXPECTED} (exit ${result}):\n${difference}\nstderr:\n${errors}")
endif()
