# Runs the real zeq binary with command lines people script, and checks each
# run's exit status, standard output and standard error. Called by CTest with
# -D ZEQ=... The macro sources are written into a temporary folder first.
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
string(RANDOM LENGTH 8 suffix)
set(dir /tmp/zeq-command-line-${suffix})
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(dir $ENV{TMPDIR}/zeq-command-line-${suffix})
endif()
file(MAKE_DIRECTORY ${dir})
set(ENV{TEMP} ${dir})

file(WRITE ${dir}/ok.mac "[MACRO main]\nWRITELOG hello\n[MACRO seven]\nEXIT 1 7\n[MACRO word]\nEXIT 1 seven\n"
                         "[MACRO big]\nEXIT 1 256\n[MACRO deep]\nMACRO deep\n")
file(WRITE ${dir}/odd_quotes.mac "[MACRO main]\nWRITELOG 'open\n")
file(WRITE ${dir}/open_comment.mac "[MACRO main]\nWRITELOG a /* never closed\n")
file(WRITE ${dir}/two_else.mac "[MACRO main]\nIF 1 == 1 THEN\nx := 1\nELSE\nx := 2\nELSE\nx := 3\nEND\n")
file(WRITE ${dir}/no_end.mac "[MACRO main]\nIF 1 == 1 THEN\nx := 1\n")
file(WRITE ${dir}/rterror.mac "[MACRO main]\nMSG DEBUG RTERROR On\n  x := EVAL 1/\nWRITELOG after\n")

set(failures "")
# expect(NAME <name> STATUS <n> [OUT <regex>] [ERR <regex>] [NOT_OUT <regex>] [ENV <var=value>...] ARGS <args>...)
function(expect)
  cmake_parse_arguments(C "" "NAME;STATUS;OUT;ERR;NOT_OUT" "ENV;ARGS" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${C_ENV} ${ZEQ} ${C_ARGS}
                  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 50)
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

expect(NAME help STATUS 0 OUT "^usage: zeq FILE \\[MACRO\\] \\[ARGUMENTS\\]\n$" ERR "^$" ARGS --help)
expect(NAME first-macro STATUS 0 OUT "\nhello\n$" ERR "^$" ARGS ok.mac)
expect(NAME result-is-status STATUS 7 ARGS ok.mac seven)
expect(NAME word-result STATUS 0 ARGS ok.mac word)
expect(NAME result-beyond-255 STATUS 0 ARGS ok.mac big)
expect(NAME unknown-macro STATUS 1 OUT "\ncannot run nosuch: unknown macro\n$" ARGS ok.mac nosuch)
expect(NAME failed-call STATUS 1 OUT "\ncannot run deep: [^\n]*recursion\n$" ARGS ok.mac deep)
expect(NAME missing-file STATUS 1 OUT "\nopen file 'missing.mac' failed: No such file or directory\ncannot load missing.mac\n$" ARGS missing.mac)
expect(NAME odd-quotes STATUS 1 OUT "\nline 2: odd number of quotes\n[^\n]*\ncannot load odd_quotes.mac\n$" ARGS odd_quotes.mac)
expect(NAME open-comment STATUS 1 OUT "\nline 2 - invalid end-of-file in comment\n[^\n]*\ncannot load open_comment.mac\n$"
       ARGS open_comment.mac)
expect(NAME two-else STATUS 1 OUT "\n-- section #1 - MACRO main - [^\n]*line 6[^\n]*\n0 sections of 1 loaded\ncannot load"
       ARGS two_else.mac)
expect(NAME no-end STATUS 1 OUT "\n-- section #1 - MACRO main - [^\n]*\n0 sections of 1 loaded\ncannot load" ARGS no_end.mac)
# A program check in a batch run: once, on standard error, with where it happened.
expect(NAME program-check STATUS 0 OUT "\nafter\n$" NOT_OUT "Program check"
       ERR "^Zeq: Program check interruption #34 in macro main, line [0-9]+:\n\n unexpected end of expression.\nfile 'rterror.mac', line 3: x := EVAL 1/\n$"
       ARGS rterror.mac)
# A display that cannot be opened: offscreen, one line saying so, the log on standard output.
expect(NAME no-such-display STATUS 0 OUT "\nhello\n$" ERR "^cannot open display :9876: running offscreen\n$"
       ENV DISPLAY=:9876 QT_QPA_PLATFORM= ARGS ok.mac)

file(REMOVE_RECURSE ${dir})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
