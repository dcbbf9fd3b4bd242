"""Reads the files text_append_encoding.mac wrote as another program would:
one line per file with the encoding its bytes are in (a mark, else UTF-8
when they decode as UTF-8, else windows-1252) and its lines."""
import sys

CODECS = ((b"\xef\xbb\xbf", "UTF-8 with a mark", "utf-8-sig"), (b"\xff\xfe", "UTF-16LE", "utf-16"),
          (b"\xfe\xff", "UTF-16BE", "utf-16"))


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    for mark, name, codec in CODECS:
        if data.startswith(mark):
            return name, data.decode(codec)
    try:
        text = data.decode("utf-8")
        return ("UTF-8 without a mark" if not text.isascii() else "ASCII"), text
    except UnicodeDecodeError:
        return "windows-1252", data.decode("cp1252")


folder = sys.argv[1]
with open(folder + "/seen.txt", "w", encoding="utf-8") as seen:
    for name in sys.argv[2:]:
        encoding, text = describe(folder + "/" + name)
        seen.write("%s: %s %s\n" % (name, encoding, " ".join("<%s>" % line for line in text.splitlines())))
