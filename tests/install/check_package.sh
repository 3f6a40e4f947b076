#!/usr/bin/env bash
# Builds the Debian package from a release build and checks its files and
# control fields:
#   check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTEXMILL_TESTS=OFF -DTEXMILL_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/texmill_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single texmill .deb in $build" >&2; exit 1; }
deb=${debs[0]}
pydebs=("$build"/python3-texmill_*.deb)
[ ${#pydebs[@]} -eq 1 ] && [ -f "${pydebs[0]}" ] || { echo "FAIL: no single python3-texmill .deb in $build" >&2; exit 1; }
pydeb=${pydebs[0]}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = texmill ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Version)" ] || fail "no Version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
description=$(field Description)
summary=${description%%$'\n'*}
[[ "${summary,,}" == *"noise texture editor"* ]] || fail "Description: $summary"
depends=$(field Depends)
# The package names alone, one a line.
names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//')
for package in libwxgtk3.2-1 libwxgtk-gl3.2-1 libepoxy0 libwxbase3.2-1 libgtk-3-0 libnoise0 libhwy1 libpng16-16 libtiff6 libopenexr-3-1-30 libstdc++6 libc6; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
# A release build: nothing of the sanitizers.
echo "$depends" | grep -qE "libasan|libubsan" && fail "Depends names a sanitizer: $depends"

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/texmill
  /usr/bin/texmill-comma
  /usr/share/applications/texmill.desktop
  /usr/share/metainfo/org.texmill.Texmill.metainfo.xml
  /usr/share/mime/packages/texmill.xml
  /usr/share/icons/hicolor/scalable/apps/texmill.svg
  /usr/share/man/man1/texmill.1.gz
  /usr/share/man/man1/texmill-comma.1.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/texmill.png")
done
expected+=(/usr/bin/texmill-render /usr/share/man/man1/texmill-render.1.gz /usr/share/doc/texmill/copyright)
for example in "$src"/data/examples/*.xml; do
  expected+=("/usr/share/texmill/examples/$(basename "$example")")
done
for f in "${expected[@]}"; do
  echo "$files" | grep -qxF "$f" || fail "not in the package: $f"
done
# Nothing outside /usr, no build or test leftovers.
echo "$files" | grep -vE '^/usr(/|$)|^/$' && fail "files outside /usr"
echo "$files" | grep -qE '_tests$|\.a$|/include/' && fail "build leftovers in the package"

# The licence: MIT, in the metainfo and in a copyright file of Debian's
# machine-readable format whose every Files paragraph names a licence that
# the file spells out.
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
grep -qx '  <project_license>MIT</project_license>' "$contents/usr/share/metainfo/org.texmill.Texmill.metainfo.xml" ||
  fail "the metainfo names no project_license MIT"
copyright="$contents/usr/share/doc/texmill/copyright"
if [ -f "$copyright" ]; then
  head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright: not the machine-readable format: $(head -n1 "$copyright")"
  grep -qx 'Files: \*' "$copyright" || fail "copyright: no Files: * paragraph"
  grep -qx 'Upstream-Name: Texmill' "$copyright" || fail "copyright: no Upstream-Name"
  while read -r licence; do
    grep -qx "License: $licence" "$copyright" && [ "$(grep -cx "License: $licence" "$copyright")" -ge 2 ] ||
      fail "copyright: the licence $licence is named but not given"
  done < <(awk '/^Files:/ {files = 1; next} /^$/ {files = 0} files && /^License:/ {print $2}' "$copyright")
  grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "copyright: no MIT licence text"
  [ "$(stat -c %a "$copyright")" = 644 ] || fail "copyright: mode $(stat -c %a "$copyright")"
fi
# The text after the last "License: MIT", the stand-alone paragraph.
cmp -s <(sed -n '/Permission is hereby granted/,$p' "$src/LICENSE") \
  <(awk '/^License: MIT$/ {text = ""; on = 1; next} on {text = text $0 "\n"} END {printf "%s", text}' "$copyright" |
    sed 's/^ //; s/^\.$//') ||
  fail "copyright: the MIT text differs from LICENSE"

# The Python module's package: the module in Debian's python3 path,
# importable by that python3 from the unpacked package.
[ "$(dpkg-deb -f "$pydeb" Package)" = python3-texmill ] || fail "Package: $(dpkg-deb -f "$pydeb" Package)"
pydepends=$(dpkg-deb -f "$pydeb" Depends)
for package in python3 python3-numpy libnoise0 libwxbase3.2-1; do
  tr ',' '\n' <<<"$pydepends" | sed -E 's/^ +//; s/[ (].*//' | grep -qxF "$package" ||
    fail "python3-texmill Depends lacks $package: $pydepends"
done
pyfiles=$(dpkg-deb -c "$pydeb" | awk '{print $6}' | sed 's|^\./|/|')
grep -qE '^/usr/lib/python3/dist-packages/texmill\.cpython-[0-9]+-[^/]*\.so$' <<<"$pyfiles" ||
  fail "python3-texmill holds no module: $pyfiles"
dpkg-deb -x "$pydeb" "$contents/python"
PYTHONPATH="$contents/python/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import texmill; assert texmill.Project.load(__import__("sys").argv[1]).heights(8, 8).shape == (8, 8)' \
  "$src/data/examples/marble.xml" || fail "python3-texmill: the module does not render"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
