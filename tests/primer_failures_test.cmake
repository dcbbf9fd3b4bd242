# The worked examples of docs/macro-primer.md run as a user runs them, on the
# files a user may give them: a path that names no file, a WAV file with a
# header and no samples, one too short for the analysis and one of a rate
# the analysis cannot take; and the WAV writer on a full disk. Each ends
# with its reason as the last line of its log and exit status 1, or works
# on what the file holds. Called by CTest with -D ZEQ=... -D MACROS=<tests/macros>.
include(${CMAKE_CURRENT_LIST_DIR}/support/headless_run.cmake)
zeq_temp_folder(primer-failures dir)

# The files: a 250 Hz sine of amplitude 0.5, 1, 2 and 100 samples and
# 0.5 s at 8000 Hz, 0.5 s at 22050 Hz, 48000 Hz and 6000 Hz, 45 ms at
# 16000 Hz and 48000 Hz, and a header without samples.
file(WRITE ${dir}/make.zeq "[MACRO main]\n"
     "sine empty.wav 8000 0\nsine one.wav 8000 1\nsine two.wav 8000 2\nsine short.wav 8000 100\nsine half.wav 8000 4000\nsine odd_rate.wav 22050 11025\n"
     "sine half48k.wav 48000 24000\nsine low_rate.wav 6000 3000\nsine cut16k.wav 16000 720\nsine cut48k.wav 48000 2160\n"
     "[MACRO sine #wav #rate #n]\n"
     "LOAD SOUNDFILE '$#wav' $#rate 1 PCM16 wave /C\n"
     "IF $#n > 0 THEN\n"
     "  NEW TABLE t 1 /P\n  SET t DEFINE 0 NUMBER x\n"
     "  t := EVAL 0.5 * Sin(Fill($#n, 0, 2 * Pi * 250 / $#rate))\n"
     "  NEW WAVE w 0_$#n\n  SET w COPY t\n  DELETE w\n  DELETE t\n"
     "END\n"
     "UNLOAD SOUNDFILE '$#wav'\n")
execute_process(COMMAND ${launcher} ${ZEQ} make.zeq WORKING_DIRECTORY ${dir} RESULT_VARIABLE status TIMEOUT 50)
file(SIZE ${dir}/empty.wav empty_size)
if(NOT status EQUAL 0 OR NOT empty_size EQUAL 44)
  message(FATAL_ERROR "the test files were not made: status ${status}, empty.wav of ${empty_size} bytes")
endif()
file(REMOVE ${dir}/make.zeq)

set(failures "")
# expect(<example file> <macro> <status> <last line> <arguments>...), run
# through the command line `wrapper` when it is set.
function(expect example macro status last)
  execute_process(COMMAND ${launcher} ${wrapper} ${ZEQ} ${MACROS}/${example} ${macro} ${ARGN}
                  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE actual TIMEOUT 20)
  string(REGEX REPLACE "(^|\n)dbus-daemon\\[[0-9]+\\][^\n]*\n" "\\1" err "${err}")
  string(JOIN " " arguments ${ARGN})
  if(NOT actual STREQUAL status OR NOT out MATCHES "(^|\n)${last}\n$")
    set(failures "${failures}\n${macro} ${arguments}: status ${actual}, expected ${status} and a last line '${last}'\n"
                 "--- stdout:\n${out}--- stderr:\n${err}" PARENT_SCOPE)
  endif()
endfunction()

set(no_frames "cannot read: third argument is invalid: the sound file holds no frames")
expect(primer_first_macro.mac main 1 "cannot read: file not found: 'no_such.wav'" no_such.wav out.txt)
expect(primer_first_macro.mac main 1 "${no_frames}" empty.wav out.txt)
expect(primer_first_macro.mac main 1 "shorter than one block of 0.1 s" short.wav out.txt)
expect(primer_first_macro.mac main 0 "5 blocks, the last at 0.4 s with rms 0.3535[0-9]*" half.wav out.txt)
expect(primer_first_macro.mac main 1 "cannot write: [^\n]+" half.wav no_such/out.txt)
expect(primer_whole_file.mac wholefile 1 "${no_frames}" empty.wav)
expect(primer_whole_file.mac wholefile 1 "shorter than 2 samples" one.wav)
expect(primer_whole_file.mac wholefile 0 "peak 0.0975[0-9]* at sample 1, trough 0" two.wav)
expect(primer_whole_file.mac wholefile 0 "peak 0.5 at sample 8, trough -0.5" short.wav)
expect(primer_level_spectrum.mac levels 1 "${no_frames}" empty.wav)
expect(primer_level_spectrum.mac levels 1 "shorter than one frame of 256 samples" short.wav)
expect(primer_pitch.mac pitch 1 "${no_frames}" empty.wav)
expect(primer_pitch.mac pitch 1 "no pitch track: atom F0AC, signal too short" short.wav)
expect(primer_formants.mac formants 1 "${no_frames}" empty.wav)
expect(primer_formants.mac formants 1 "no pitch track: atom F0AC, signal too short" short.wav)
# 45 ms: longer than F0AC's window of 40 ms, shorter than it and one step of 10 ms.
set(no_pitch_frame "no pitch track: no frame, the sound is shorter than one window and one step")
foreach(cut cut16k.wav cut48k.wav)
  expect(primer_pitch.mac pitch 1 "${no_pitch_frame}" ${cut})
  expect(primer_formants.mac formants 1 "${no_pitch_frame}" ${cut})
endforeach()
expect(primer_formants.mac formants 1 "the rate, 22050 Hz, is no multiple of 100 Hz" odd_rate.wav)
expect(primer_mfcc_table.mac mfcc 1 "${no_frames}" empty.wav m.txt)
expect(primer_mfcc_table.mac mfcc 1 "cannot write: [^\n]+" short.wav no_such/m.txt)
expect(primer_mfcc_table.mac mfcc 0 "frame 1: c0 to c2 [-0-9. ]+" short.wav m.txt)
# Frames of 25 ms every 10 ms at any rate: 51 of 0.5 s, the middle one 25.
expect(primer_mfcc_table.mac mfcc 0 "frame 25: c0 to c2 [-0-9. ]+" half.wav m.txt)
expect(primer_mfcc_table.mac mfcc 0 "frame 25: c0 to c2 [-0-9. ]+" half48k.wav m.txt)
expect(primer_mfcc_table.mac mfcc 1 "the rate, 22050 Hz, is no multiple of 100 Hz" odd_rate.wav m.txt)
expect(primer_mfcc_table.mac mfcc 1 "no circuit: [^\n]+ FMax is above SR/2" low_rate.wav m.txt)
expect(primer_conditions.mac quiet 1 "${no_frames}" empty.wav)
expect(primer_conditions.mac quiet 1 "shorter than one block of 0.1 s" short.wav)
expect(primer_analysis_display.mac main 1 "${no_frames}" empty.wav)

# A full disk: files cannot grow past 2 KiB (4 blocks of 512 bytes; 4 KiB
# where sh is bash): the header fits, the tone does not. Writing past
# the limit fails with EFBIG once SIGXFSZ is ignored, for root too.
set(wrapper sh -c "trap '' XFSZ && ulimit -f 4 && exec \"$0\" \"$@\"")
expect(primer_signals.inc maketone 1 "cannot write full.wav: file size exceeding word size" full.wav)
unset(wrapper)
execute_process(COMMAND ${launcher} ${ZEQ} ${MACROS}/primer_signals.inc maketone tone.wav WORKING_DIRECTORY ${dir}
                RESULT_VARIABLE status TIMEOUT 20)
file(SIZE ${dir}/tone.wav tone_size)
if(NOT status EQUAL 0 OR NOT tone_size EQUAL 8044)
  set(failures "${failures}\nmaketone tone.wav: status ${status}, tone.wav of ${tone_size} bytes, not 8044\n")
endif()

# An example's own test macro passes the failure of the macro it calls on
# to the run's status: a folder stands where the example makes a file.
foreach(case "primer_mfcc_table.mac main primer_mfcc.txt.new" "primer_level_spectrum.mac main primer_tone.wav"
             "primer_pitch.mac main primer_voice.wav" "primer_whole_file.mac main primer_tone.wav"
             "primer_formants.mac main primer_vowel.wav" "primer_conditions.mac main primer_bursts.wav"
             "primer_first_macro.mac test primer_first.wav" "primer_traps.mac main primer_tone.wav")
  separate_arguments(case)
  list(GET case 0 example)
  list(GET case 1 macro)
  list(GET case 2 obstacle)
  file(MAKE_DIRECTORY ${dir}/${obstacle})
  execute_process(COMMAND ${launcher} ${ZEQ} ${MACROS}/${example} ${macro} WORKING_DIRECTORY ${dir}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 20)
  file(REMOVE_RECURSE ${dir}/${obstacle})
  if(NOT status EQUAL 1)
    set(failures "${failures}\n${example} ${macro} with a folder ${obstacle}: status ${status}, not 1\n"
                 "--- stdout:\n${out}--- stderr:\n${err}")
  endif()
endforeach()

file(REMOVE_RECURSE ${dir})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
