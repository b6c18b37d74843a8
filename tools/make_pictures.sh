#!/bin/sh
# Regenerate assets/pictures/* and assets/contact_sheet.png from assets/src/.
# Needs (Debian): librsvg2-bin, libjpeg-turbo-progs, python3-numpy, python3-pil,
# and the fonts-urw-base35 font package for the banner lettering.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for tool in rsvg-convert cjpeg; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 1; }
done
# The banner lettering is set in Nimbus Sans Bold; a substitute font would
# change the picture.
case "$(fc-match -f '%{family}' 'Nimbus Sans:bold' 2>/dev/null)" in
    *"Nimbus Sans"*) ;;
    *) echo "font Nimbus Sans (fonts-urw-base35) is not installed" >&2; exit 1 ;;
esac
exec /usr/bin/python3 "$here/make_pictures.py" "$@"
