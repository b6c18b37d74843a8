#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly the program, its
# desktop entry, its three icons and its AppStream metadata there; the entry
# and the metadata pass their validators, and all of them name the program
# by the same id.
# Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
id=com.veltranolabs.quarlendemo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$tmp/usr" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; exit 1; }
cd "$tmp/usr"

expected=$(sort <<LIST
bin/quarlendemo
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/metainfo/$id.metainfo.xml
LIST
)
installed=$(find . -type f -o -type l | sed 's|^\./||' | sort)
if [[ "$installed" != "$expected" ]]; then
  fail "installed files differ from the expected ones"
  diff <(echo "$expected") <(echo "$installed") >&2 || true
fi

[[ -x bin/quarlendemo ]] || fail "bin/quarlendemo is not executable"

desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
if [[ -f $desktop ]]; then
  desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects $desktop"
  grep -qx "Exec=quarlendemo" "$desktop" || fail "$desktop does not start quarlendemo"
  grep -qx "Icon=$id" "$desktop" || fail "$desktop does not name the icon $id"
fi
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli rejects $metainfo"
  grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo has another id than $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $id.desktop"
  grep -q "<binary>quarlendemo</binary>" "$metainfo" || fail "$metainfo does not provide quarlendemo"
  grep -q "<screenshot type=\"default\">" "$metainfo" || fail "$metainfo has no screenshot"
  ! grep -q "@[A-Z_]*@" "$metainfo" || fail "$metainfo keeps an unreplaced @VARIABLE@"
fi

for size in 48 128 256; do
  icon=share/icons/hicolor/${size}x$size/apps/$id.png
  [[ -f $icon ]] || continue
  file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$icon is not a $size x $size RGBA PNG: $(file -b "$icon")"
done

if ((failures)); then exit 1; fi
echo "installed and validated: $(echo "$installed" | tr '\n' ' ')"
