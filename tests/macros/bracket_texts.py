"""Reads what bracket_texts.mac saved as another program would and writes
one line per text found: its repr, so a stray control byte shows."""
import sys
import xml.etree.ElementTree as ElementTree

folder = sys.argv[1]
lines = []
with open(folder + "/t.txt", encoding="utf-8-sig") as table:
    for row in table.read().splitlines():
        lines.append("table " + repr(row))
with open(folder + "/s.ini", encoding="utf-8-sig") as section:
    for row in section.read().splitlines():
        lines.append("section " + repr(row))
try:
    root = ElementTree.parse(folder + "/r.xml").getroot()
    for name in ("unit", "range", "open", "escaped"):
        lines.append("xml " + name + " " + repr(root.get(name)))
except ElementTree.ParseError as error:
    lines.append("xml refused: " + str(error).split(":")[0])
with open(folder + "/seen.txt", "w", encoding="utf-8") as seen:
    seen.write("\n".join(lines) + "\n")
