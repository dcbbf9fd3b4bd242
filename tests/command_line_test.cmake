# Runs the real zeq binary with command lines people script, and checks each
# run's exit status, standard output and standard error. Called by CTest with
# -D ZEQ=... The macro sources are written into a temporary folder first.
include(${CMAKE_CURRENT_LIST_DIR}/support/headless_run.cmake)
zeq_temp_folder(command-line dir)

file(WRITE ${dir}/ok.mac "[MACRO main]\nWRITELOG hello\n[MACRO seven]\nEXIT 1 7\n[MACRO word]\nEXIT 1 seven\n"
                         "[MACRO big]\nEXIT 1 256\n[MACRO deep]\nMACRO deep\n[MACRO failed_last]\nWRITELOG a\nDELETE nothing\n"
                         "[MACRO outlived]\nSHELL later\nEXIT 1 3\n[MACRO later]\nx := SYSTEM sleep 0.3\nWRITELOG later\nEXIT 0\n")
file(WRITE ${dir}/odd_quotes.mac "[MACRO main]\nWRITELOG 'open\n")
file(WRITE ${dir}/open_comment.mac "[MACRO main]\nWRITELOG a /* never closed\n")
file(WRITE ${dir}/two_else.mac "[MACRO main]\nIF 1 == 1 THEN\nx := 1\nELSE\nx := 2\nELSE\nx := 3\nEND\n")
file(WRITE ${dir}/no_end.mac "[MACRO main]\nIF 1 == 1 THEN\nx := 1\n")
file(WRITE ${dir}/rterror.mac "[MACRO main #file]\nMSG DEBUG RTERROR On\n  x := EVAL 1/\nWRITELOG after\n"
                              "LOAD SOUNDFILE '$#file' /R\nWRITELOG end\n"
                              "FOR #i := 0 TO $#i < 2 STEP #i := $(EVAL $#i + 1)\n  DELETE nothing\nEND\n")
# Far more log than a pipe holds, then a file: written even when the log's reader is gone.
file(WRITE ${dir}/long_log.mac "[MACRO main #path]\n#i := 0\nWHILE $#i < 3000\n"
     "  WRITELOG 'line $#i of a log far longer than what a pipe holds before its reader has to take it'\n"
     "  #i := $(EVAL $#i + 1)\nEND\nNEW FILE w '$#path' /T /W\nWRITE w done /N\nDELETE w\n")
# Misspelt headers: in the command line's file named on standard error, in a file its macro loads not.
file(WRITE ${dir}/hdr.mac "[MACRO main]\nWRITELOG one\nLOAD MACROCODE /N other.mac\n[MACRP step2]\nWRITELOG two\n"
                          "[MACRO three] x\nEXIT 1 1\n")
file(WRITE ${dir}/other.mac "[MACRO other]\nx := 1\n[MACRP other2]\ny := 2\n")
file(WRITE ${dir}/hdr_broken.mac "[DATA table]\n1 2\n[MACRO main]\nIF 1 == 1 THEN\n")
# A compiler warning fails the file unless the file defines IgnoreLoaderWarnings.
file(WRITE ${dir}/warning.mac "[MACRO main]\nIF 1 $#c 2 THEN\nEND\nWRITELOG loaded\n")
file(WRITE ${dir}/warning_ignored.mac "!define IgnoreLoaderWarnings\n[MACRO main]\nIF 1 $#c 2 THEN\nEND\nWRITELOG loaded\n")
# Log files that cannot be opened: the macro's own status stands unless it is 0.
file(WRITE ${dir}/log_file.mac "[MACRO main]\nMSG LOGFILE 'nodir/x.log'\nWRITELOG a\n[MACRO seven]\nMSG LOGFILE 'nodir/y.log'\nEXIT 1 7\n"
                               "[MACRO loud_seven]\nWRITELOG a\nEXIT 1 7\n[MACRO loud_seven_of_zero]\nWRITELOG a\nEXIT 1 0\n")
# A program beside a library that does not load.
file(MAKE_DIRECTORY ${dir}/broken)
file(CREATE_LINK ${ZEQ} ${dir}/broken/zeq COPY_ON_ERROR)
file(WRITE ${dir}/broken/zeq.lib "[MACRO MASTERSHELL]\nWRITELOG 'open\n")
# A program beside a library without a MASTERSHELL.
file(MAKE_DIRECTORY ${dir}/no_master)
file(CREATE_LINK ${ZEQ} ${dir}/no_master/zeq COPY_ON_ERROR)
file(WRITE ${dir}/no_master/zeq.lib "[MACRO OTHER]\nWRITELOG other\n")

set(failures "")
# expect(NAME <name> STATUS <n> [OUT <regex>] [ERR <regex>] [NOT_OUT <regex>] [PROGRAM <path>] [ENV <var=value>...]
#        [OUTPUT_FILE <path>] ARGS <args>...)
function(expect)
  cmake_parse_arguments(C "" "NAME;STATUS;OUT;ERR;NOT_OUT;PROGRAM;OUTPUT_FILE" "ENV;ARGS" ${ARGN})
  if(NOT DEFINED C_PROGRAM)
    set(C_PROGRAM ${ZEQ})
  endif()
  set(output OUTPUT_VARIABLE out)
  if(DEFINED C_OUTPUT_FILE)
    set(output OUTPUT_FILE ${C_OUTPUT_FILE})
  endif()
  execute_process(COMMAND ${launcher} ${CMAKE_COMMAND} -E env ${C_ENV} ${C_PROGRAM} ${C_ARGS}
                  WORKING_DIRECTORY ${dir} ${output} ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 50)
  # The bus daemon's own complaints (an fd limit it may not raise) are not the program's.
  string(REGEX REPLACE "(^|\n)dbus-daemon\\[[0-9]+\\][^\n]*\n" "\\1" err "${err}")
  set(problems "")
  if(NOT status STREQUAL C_STATUS)
    string(APPEND problems " status ${status}, expected ${C_STATUS};")
  endif()
  if(DEFINED C_OUT AND NOT out MATCHES "${C_OUT}")
    string(APPEND problems " stdout does not match '${C_OUT}';")
  endif()
  if(DEFINED C_ERR AND NOT err MATCHES "${C_ERR}")
    string(APPEND problems " stderr does not match '${C_ERR}';")
  endif()
  if(DEFINED C_NOT_OUT AND out MATCHES "${C_NOT_OUT}")
    string(APPEND problems " stdout matches '${C_NOT_OUT}';")
  endif()
  if(problems)
    set(failures "${failures}\n${C_NAME}:${problems}\n--- stdout:\n${out}--- stderr:\n${err}" PARENT_SCOPE)
  endif()
endfunction()

set(usage "usage: zeq FILE \\[MACRO\\] \\[ARGUMENTS\\]\n")
expect(NAME help STATUS 0 OUT "^${usage}$" ERR "^$" ARGS --help)
expect(NAME help-full-standard-output STATUS 1 OUTPUT_FILE /dev/full
       ERR "^zeq: the usage could not be written to standard output: No space left on device\n$" ARGS --help)
# Headless, a run without a macro file has nothing to do; unknown options are refused, not loaded.
expect(NAME no-arguments STATUS 2 OUT "^$" ERR "^${usage}$")
expect(NAME unknown-option STATUS 2 OUT "^$" ERR "^zeq: unknown option --version\n${usage}$" ARGS --version)
expect(NAME unknown-option-before-file STATUS 2 OUT "^$" ERR "^zeq: unknown option --x\n${usage}$" ARGS --x ok.mac)
# Standard output holds the macro's log alone: no start-up lines.
expect(NAME first-macro STATUS 0 OUT "^hello\n$" ERR "^$" ARGS ok.mac)
expect(NAME result-is-status STATUS 7 ARGS ok.mac seven)
expect(NAME word-result STATUS 0 ARGS ok.mac word)
expect(NAME result-outlived-by-shell STATUS 3 OUT "^later\n$" ARGS ok.mac outlived)
expect(NAME result-beyond-255 STATUS 0 ARGS ok.mac big)
expect(NAME unknown-macro STATUS 1 OUT "^cannot run nosuch: unknown macro\n$" ARGS ok.mac nosuch)
# A statement that fails does not end the run, the last one neither: the run has its macro's result.
expect(NAME failed-last-statement STATUS 0 OUT "^a\n$" ARGS ok.mac failed_last)
expect(NAME failed-call-inside STATUS 0 OUT "^$" ARGS ok.mac deep)
expect(NAME missing-file STATUS 1 OUT "^load sources from file 'missing.mac'\nopen file 'missing.mac' failed: No such file or directory\ncannot load missing.mac\n$" ARGS missing.mac)
expect(NAME odd-quotes STATUS 1 OUT "^load sources from file 'odd_quotes.mac'\nline 2: odd number of quotes\n[^\n]*\ncannot load odd_quotes.mac\n$"
       ARGS odd_quotes.mac)
expect(NAME open-comment STATUS 1 OUT "\nline 2 - invalid end-of-file in comment\n[^\n]*\ncannot load open_comment.mac\n$"
       ARGS open_comment.mac)
expect(NAME two-else STATUS 1 OUT "\n-- section #1 - MACRO main - [^\n]*line 6[^\n]*\n0 sections of 1 loaded\ncannot load"
       ARGS two_else.mac)
expect(NAME no-end STATUS 1
       OUT "\n-- section #1 - MACRO main - \\[line 2\\] error: missing END statement \\(level 1\\)\n0 sections of 1 loaded\ncannot load"
       ARGS no_end.mac)
set(skip "file 'hdr.mac', line")
expect(NAME misspelt-header STATUS 0 OUT "^one\n$"
       ERR "^${skip} 4: -- section #2 - skipping non-source section of type MACRP\n${skip} 6: -- section #3 - unexpected text or end-of-section behind header - skipped\n$"
       ARGS hdr.mac)
expect(NAME misspelt-header-in-a-file-that-fails STATUS 1 OUT "cannot load hdr_broken.mac\n$"
       ERR "^file 'hdr_broken.mac', line 1: -- section #1 - skipping non-source section of type DATA\n$" ARGS hdr_broken.mac)
expect(NAME loader-warning STATUS 1 OUT "\\[line 2\\] warning: invalid arg3 - compare operator expexted[^\n]*\n0 sections of 1 loaded\ncannot load"
       ARGS warning.mac)
expect(NAME loader-warning-ignored STATUS 0 OUT "^loaded\n$" ERR "^$" ARGS warning_ignored.mac)
# A library that does not load: what is wrong on standard error, nothing on standard output.
expect(NAME broken-library STATUS 1 OUT "^$" PROGRAM ${dir}/broken/zeq
       ERR "^load sources from file '[^\n]*/broken/zeq.lib'\nline 2: odd number of quotes\n[^\n]*\nZeq: Startup failed! Program terminated.\n$"
       ARGS ok.mac)
# A library whose master shell starts no macro: status 1 and one line why, where nothing would end the program.
expect(NAME no-master-macro STATUS 1 OUT "^$" PROGRAM ${dir}/no_master/zeq
       ERR "^zeq: the master shell ends with 1: its first command started no macro: [^\n]+\n$" ARGS ok.mac)
# Program checks in a batch run: every one, once, on standard error, with where it happened (the
# file's line, whatever statements the macro's arguments add) and what the command said was wrong;
# a statement that fails in a loop at every pass.
set(check "Zeq: Program check interruption #34 in macro main, line 3:\n\n unexpected end of expression.\n")
set(load_check "Zeq: Program check interruption #247 in macro main, line 5:\n\n 'rterror.mac' is not a sound file[^\n]*\n")
set(loop_check "Zeq: Program check interruption #379 in macro main, line 8:\n\n no such item.\nfile 'rterror.mac', line 8: DELETE nothing\n")
expect(NAME program-check STATUS 0 OUT "^after\n[^\n]*\nend\n$" NOT_OUT "Program check"
       ERR "^${check}file 'rterror.mac', line 3: x := EVAL 1/\n${load_check}file 'rterror.mac', line 5: LOAD SOUNDFILE '\\$#file' /R\n${loop_check}${loop_check}$"
       ARGS rterror.mac main rterror.mac)
# A display that cannot be opened: offscreen, one line saying so, the log on standard output.
expect(NAME no-such-display STATUS 0 OUT "^hello\n$" ERR "^cannot open display :9876: running offscreen\n$"
       ENV DISPLAY=:9876 QT_QPA_PLATFORM= ARGS ok.mac)

# A log that cannot be written is no success: named once, with the reason, and
# status 1 where the macro's was 0. Standard output closed at the start is
# opened on /dev/null: nothing the program opens takes its place.
expect(NAME log-file-not-opened STATUS 1 OUT "^a\n$" ERR "^zeq: log file 'nodir/x.log' cannot be opened \\(it lies in a folder that does not exist\\): No such file or directory\n$"
       ARGS log_file.mac)
expect(NAME log-file-not-opened-macro-status STATUS 7 ERR "^zeq: log file 'nodir/y.log' cannot be opened \\(it lies in a folder that does not exist\\): [^\n]*\n$"
       ARGS log_file.mac seven)
expect(NAME full-standard-output STATUS 1 OUTPUT_FILE /dev/full
       ERR "^zeq: the log could not be written to standard output: No space left on device\n$" ARGS log_file.mac loud_seven_of_zero)
expect(NAME full-standard-output-macro-status STATUS 7 OUTPUT_FILE /dev/full ARGS log_file.mac loud_seven)
expect(NAME closed-standard-output STATUS 0 ERR "^$" PROGRAM sh ARGS -c "exec \"$0\" ok.mac >&-" ${ZEQ})

# The log's reader goes away after one line: the macro still runs to its end.
execute_process(COMMAND ${launcher} ${ZEQ} long_log.mac main ${dir}/written.txt COMMAND head -1
                WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out RESULTS_VARIABLE statuses TIMEOUT 50)
if(NOT EXISTS ${dir}/written.txt OR NOT out MATCHES "^line 0 " OR NOT statuses STREQUAL "0;0")
  string(APPEND failures "\nclosed-pipe: statuses ${statuses}, file written: ${dir}/written.txt\n--- stdout:\n${out}")
endif()

file(REMOVE_RECURSE ${dir})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
