#!/usr/bin/env bash
# Checks the includes of every source folder against the layers of
# docs/architecture.md:
# - a folder includes only itself and the folders on lower lines of the
#   layer list (tests may also use a higher layer to drive their code);
# - Qt Gui and Widgets only in platform/gdi, platform/ui, display/,
#   dialogs/ and app/; QtDBus (with Qt Core) only in platform/dde and
#   platform/automation; tests elsewhere may only start an event loop or a
#   bus. A project header that reaches a Qt header counts as that header;
# - a folder without Qt (display_items/ among them: the Qt-free side of the
#   displays) includes no header of platform/gdi or platform/ui, whose
#   libraries link Qt, bar its tests;
# - every top-level folder with sources is in the layer list.
# bench/, fuzz/, tests/ and tools/ are programs over the layers and are not checked.
# Usage: check-layers.sh SOURCE_DIR [QTCORE_INCLUDE_DIRS]; the second
# argument (folders separated by |) tells which Qt headers are Qt Core.
set -euo pipefail
root=${1:?usage: check-layers.sh SOURCE_DIR [QTCORE_INCLUDE_DIRS]}
core_dirs=${2:-}
cd "$root"

# Layers from the first code block after "## Layers", top line first: the
# folder names that start each line.
layers=$(awk '
  /^## Layers/ { on = 1 }
  on && /^```/ { if (block) exit; block = 1; next }
  block {
    ++line
    for (i = 1; i <= NF; ++i) {
      if ($i ~ /^[a-z_]+\/$/) printf "%s=%d ", substr($i, 1, length($i) - 1), line
      else if ($i ~ /^\(/) { while (i <= NF && $i !~ /\)$/) ++i }
      else break
    }
  }' docs/architecture.md)
if [ -z "$layers" ]; then
  echo "docs/architecture.md: no layer list found" >&2
  exit 1
fi

# The Qt Core headers, one a line.
core_headers=$(IFS='|'; for dir in $core_dirs; do [[ $dir == */QtCore ]] && ls "$dir"; done; true)

# Every top-level folder but build folders (those holding a CMakeCache.txt).
folders=()
for dir in */; do
  [ -e "$dir/CMakeCache.txt" ] || folders+=("${dir%/}")
done
sources=$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print | sort)
# shellcheck disable=SC2086
grep -Hn '^[[:space:]]*#[[:space:]]*include' $sources | awk -v layers="$layers" -v core="$core_headers" '
  BEGIN {
    n = split(layers, pairs, " ")
    for (i = 1; i <= n; ++i) { split(pairs[i], kv, "="); layer[kv[1]] = kv[2] + 0 }
    n = split(core, lines, "\n")
    for (i = 1; i <= n; ++i) isCore[lines[i]] = 1
    split("bench fuzz tests tools", names, " ")
    for (i in names) outside[names[i]] = 1
    split("platform/gdi platform/ui display dialogs app", names, " ")
    for (i in names) side[names[i]] = "gui"
    split("platform/dde platform/automation", names, " ")
    for (i in names) side[names[i]] = "dbus"
  }
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    number = rest; sub(/:.*/, "", number)
    text = substr(rest, length(number) + 2)
    k = ++count[file]
    lineOf[file, k] = number
    if (match(text, /<(Q|Qt)[A-Za-z][^>]*>/)) { qt[file, k] = substr(text, RSTART + 1, RLENGTH - 2) }
    else if (match(text, /"[a-z_]+\/[^"]*"/)) { own[file, k] = substr(text, RSTART + 1, RLENGTH - 2) }
    files[file] = 1
  }
  # The first Qt header a project file reaches through its includes.
  function reach(path,    k, found) {
    if (path in reached) return reached[path]
    reached[path] = ""  # a cycle ends here
    found = ""
    for (k = 1; k <= count[path] && found == ""; ++k) {
      if ((path, k) in qt) found = qt[path, k]
      else if ((path, k) in own) found = reach(own[path, k])
    }
    return reached[path] = found
  }
  function sideOf(dir,    d) {
    for (d = dir; d != ""; ) {
      if (d in side) return side[d]
      if (d !~ /\//) break
      sub(/\/[^\/]*$/, "", d)
    }
    return "none"
  }
  function allowed(where, test, header) {
    if (where == "gui") return header !~ /^(QtDBus\/|QDBus)/
    if (where == "dbus") return header ~ /^(QtDBus\/|QDBus|QtCore\/)/ || (header in isCore)
    return test && header ~ /^(QCoreApplication|QGuiApplication|QApplication|QEventLoop|QTimer|QDBus[A-Za-z]*)$/
  }
  function fail(message) { print message > "/dev/stderr"; ++failures }
  END {
    for (file in files) {
      folder = file; sub(/\/.*/, "", folder)
      if (folder in outside) continue
      if (!(folder in layer)) {
        if (!(folder in reported)) fail(folder "/: not in the layer list of docs/architecture.md")
        reported[folder] = 1
        continue
      }
      dir = file; sub(/\/[^\/]*$/, "", dir)
      where = sideOf(dir)
      test = file ~ /_test(_support)?\.(cpp|h)$/
      for (k = 1; k <= count[file]; ++k) {
        at = file ":" lineOf[file, k] ": "
        if ((file, k) in qt) {
          if (!allowed(where, test, qt[file, k])) fail(at "<" qt[file, k] ">: not allowed in " dir "/")
          continue
        }
        if (!((file, k) in own)) continue
        path = own[file, k]
        header = reach(path)
        if (header != "" && !allowed(where, test, header))
          fail(at "\"" path "\" brings <" header ">, not allowed in " dir "/")
        if (where == "none" && !test && path ~ /^platform\/(gdi|ui)\//)
          fail(at "\"" path "\": the Qt side of platform/, not allowed in " dir "/")
        target = path; sub(/\/.*/, "", target)
        if (target != folder && (target in layer) && !test && layer[target] <= layer[folder])
          fail(at "\"" path "\": " folder "/ may not include " target "/, which is not below it")
      }
    }
    if (failures) {
      print failures " violation(s) of the layers in docs/architecture.md" > "/dev/stderr"
      exit 1
    }
    print "layers: every include keeps to docs/architecture.md"
  }'
