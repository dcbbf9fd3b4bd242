#!/bin/sh
# Checks a printed PDF file for macro tests, which run it with SYSTEM and log
# its exit status:
#   sh printed_page_check.sh PROBE FILE ORIENTATION CHECK...
# The file must hold one page in the orientation (portrait or landscape, as
# pdfinfo gives its size); that page, rasterised at 50 dpi without
# smoothing, then goes to the picture probe with the checks, and the
# probe's exit status is this one's. 128 when the file holds another number
# of pages or the other orientation, 255 when it cannot be read. The
# findings go to standard error, away from the macro's log.
probe=$1 file=$2 orientation=$3
shift 3
info=$(pdfinfo "$file" 2>/dev/null) || exit 255
pages=$(printf '%s\n' "$info" | awk '/^Pages:/ { print $2 }')
shape=$(printf '%s\n' "$info" | awk '/^Page size:/ { print ($3 < $5 ? "portrait" : "landscape") }')
echo "$file: $pages page(s), $shape" >&2
[ "$pages" = 1 ] && [ "$shape" = "$orientation" ] || exit 128
pdftoppm -r 50 -aa no -aaVector no -singlefile -png "$file" "$file" 2>/dev/null || exit 255
"$probe" "$file.png" "$@"
status=$?
rm -f "$file.png"
exit $status
