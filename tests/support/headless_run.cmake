# What a test that runs the real zeq binary needs: the offscreen platform with
# no display to fall back on, a session bus of each run's own (`launcher`
# goes before the program) and a temporary folder of its own, named after
# the test, which is also the program's TEMP. Included by the test scripts;
# `zeq_temp_folder(NAME VARIABLE)` makes the folder.
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

find_program(DBUS_RUN_SESSION dbus-run-session)
set(launcher)
if(DBUS_RUN_SESSION)
  set(launcher ${DBUS_RUN_SESSION} --)
endif()

function(zeq_temp_folder name variable)
  set(root /tmp)
  if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
    set(root $ENV{TMPDIR})
  endif()
  string(RANDOM LENGTH 8 suffix)
  set(folder ${root}/zeq-${name}-${suffix})
  file(MAKE_DIRECTORY ${folder})
  set(ENV{TEMP} ${folder})
  set(${variable} ${folder} PARENT_SCOPE)
endfunction()
