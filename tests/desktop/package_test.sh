#!/usr/bin/env bash
# `cpack -G DEB` makes one Debian package that holds what `cmake --install`
# installs, under /usr, with the binary stripped; its Depends, computed from
# the binary by dpkg-shlibdeps, name the Qt, OpenGL, GLU, JPEG, FreeType and
# fontconfig libraries, and the fonts the program opens at run time; its
# version is the newest release in the AppStream metadata.
# Usage: package_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || { echo "FAILED: cpack made ${#debs[@]} packages: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == quarlendemo ]] || fail "package name $(dpkg-deb -f "$deb" Package)"
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$source"/app/desktop/*.metainfo.xml.in | head -n1)
version=$(dpkg-deb -f "$deb" Version)
[[ $version == "$release" ]] || fail "package version $version, newest release in the metainfo $release"

# Depends as package names, version constraints dropped, alternatives split.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | sort -u)
for wanted in libqt6core6 libqt6gui6 libqt6widgets6 'libopengl0|libgl1' libglu1-mesa libjpeg62-turbo \
  libfreetype6 libfontconfig1 fonts-dejavu-core; do
  grep -qxE "$wanted" <<<"$names" || fail "Depends lacks $wanted: $depends"
done

# The same files as `cmake --install`, under /usr.
"$cmake" --install "$build" --prefix "$tmp/inst" >/dev/null
expected=$(cd "$tmp/inst" && find . -type f | sed 's|^\./|./usr/|' | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
if [[ "$packaged" != "$expected" ]]; then
  fail "the package's files differ from what cmake --install installs"
  diff <(echo "$expected") <(echo "$packaged") >&2 || true
fi
dpkg-deb -x "$deb" "$tmp/x"
file -b "$tmp/x/usr/bin/quarlendemo" | grep -q ", stripped" || fail "the packaged binary is not stripped"

if ((failures)); then exit 1; fi
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
