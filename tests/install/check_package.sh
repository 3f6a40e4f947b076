#!/usr/bin/env bash
# Builds the Debian packages (texmill and texmill-render) from a release
# build and checks their files, control fields and dependencies, and that
# lintian finds no error in them:
#   check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTEXMILL_TESTS=OFF -DTEXMILL_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
window_debs=("$build"/texmill_*.deb)
render_debs=("$build"/texmill-render_*.deb)
[ ${#window_debs[@]} -eq 1 ] && [ -f "${window_debs[0]}" ] || { echo "FAIL: no single texmill .deb in $build" >&2; exit 1; }
[ ${#render_debs[@]} -eq 1 ] && [ -f "${render_debs[0]}" ] || { echo "FAIL: no single texmill-render .deb in $build" >&2; exit 1; }
deb=${window_debs[0]}
render_deb=${render_debs[0]}
pydebs=("$build"/python3-texmill_*.deb)
[ ${#pydebs[@]} -eq 1 ] && [ -f "${pydebs[0]}" ] || { echo "FAIL: no single python3-texmill .deb in $build" >&2; exit 1; }
pydeb=${pydebs[0]}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

field() { dpkg-deb -f "${2:-$deb}" "$1"; }
# The package names of a Depends field alone, one a line.
names_of() { tr ',' '\n' <<<"$1" | sed -E 's/^ +//; s/[ (].*//'; }
for package in "$deb" "$render_deb"; do
  [ "$(field Architecture "$package")" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture "$package")"
  [ -n "$(field Version "$package")" ] || fail "no Version in $package"
  [ -n "$(field Maintainer "$package")" ] || fail "no Maintainer in $package"
  [ "$(field Section "$package")" = graphics ] || fail "Section: $(field Section "$package")"
  # A release build: nothing of the sanitizers.
  field Depends "$package" | grep -qE "libasan|libubsan" && fail "Depends names a sanitizer: $(field Depends "$package")"
done
[ "$(field Package)" = texmill ] || fail "Package: $(field Package)"
[ "$(field Package "$render_deb")" = texmill-render ] || fail "Package: $(field Package "$render_deb")"
description=$(field Description)
summary=${description%%$'\n'*}
[[ "${summary,,}" == *"noise texture editor"* ]] || fail "Description: $summary"
for word in OpenEXR texmill-render; do
  grep -qF "$word" <<<"$description" || fail "texmill's description does not name $word"
done
render_description=$(field Description "$render_deb")
for word in OpenEXR Slurm; do
  grep -qF "$word" <<<"$render_description" || fail "texmill-render's description does not name $word"
done

depends=$(field Depends)
names=$(names_of "$depends")
for package in texmill-render libwxgtk3.2-1 libwxgtk-gl3.2-1 libepoxy0 libwxbase3.2-1 libgtk-3-0 libnoise0 libdeflate0 \
               libpng16-16 libtiff6 libopenexr-3-1-30 libstdc++6 libc6; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -qF "texmill-render (= $(field Version))" <<<"$depends" || fail "texmill does not depend on its own texmill-render: $depends"
# The renderer's package: the libraries it renders with, and nothing of a
# GUI toolkit, GL or a window system.
render_depends=$(field Depends "$render_deb")
render_names=$(names_of "$render_depends")
for package in libwxbase3.2-1 libnoise0 libdeflate0 libpng16-16 libtiff6 libopenexr-3-1-30 libstdc++6 libc6; do
  grep -qxF "$package" <<<"$render_names" || fail "texmill-render's Depends lacks $package: $render_depends"
done
grep -iE "gtk|libgl|epoxy|x11|xcb|wayland|cairo|pango" <<<"$render_names" &&
  fail "texmill-render depends on a window library: $render_depends"
echo "dependencies: texmill $(wc -l <<<"$names"), texmill-render $(wc -l <<<"$render_names")"

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
render_files=$(dpkg-deb -c "$render_deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/texmill
  /usr/bin/texmill-comma
  /usr/share/applications/texmill.desktop
  /usr/share/metainfo/org.texmill.Texmill.metainfo.xml
  /usr/share/mime/packages/texmill.xml
  /usr/share/icons/hicolor/scalable/apps/texmill.svg
  /usr/share/man/man1/texmill.1.gz
  /usr/share/man/man1/texmill-comma.1.gz
  /usr/share/doc/texmill/copyright
  /usr/share/doc/texmill/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/texmill.png")
done
for f in "${expected[@]}"; do
  echo "$files" | grep -qxF "$f" || fail "not in the texmill package: $f"
done
render_expected=(/usr/bin/texmill-render /usr/share/man/man1/texmill-render.1.gz /usr/share/doc/texmill-render/copyright
                 /usr/share/doc/texmill-render/changelog.gz /usr/share/doc/texmill-render/examples/slurm/README
                 /usr/share/doc/texmill-render/examples/slurm/submit.sh)
for example in "$src"/data/examples/*.xml; do
  render_expected+=("/usr/share/texmill/examples/$(basename "$example")")
done
for f in "${render_expected[@]}"; do
  echo "$render_files" | grep -qxF "$f" || fail "not in the texmill-render package: $f"
done
echo "$files" | grep -qxF /usr/bin/texmill-render && fail "texmill-render in the window's package"
echo "$render_files" | grep -qE '^/usr/bin/texmill(-comma)?$' && fail "a window program in texmill-render's package"
# Nothing outside /usr, no build or test leftovers.
echo "$files"$'\n'"$render_files" | grep -vE '^/usr(/|$)|^/$' && fail "files outside /usr"
echo "$files"$'\n'"$render_files" | grep -qE '_tests$|\.a$|/include/' && fail "build leftovers in the packages"

# Debian's own checks: no error.
for package in "$deb" "$render_deb"; do
  if ! lintian --fail-on error "$package" >"$build/lintian.txt" 2>&1; then
    cat "$build/lintian.txt" >&2
    fail "lintian finds errors in $(basename "$package")"
  fi
  grep -E '^E: ' "$build/lintian.txt" >&2 && fail "lintian errors in $(basename "$package")"
done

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
