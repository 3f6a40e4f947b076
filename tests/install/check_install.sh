#!/usr/bin/env bash
# Installs the build into an empty folder and checks what lands there:
#   check_install.sh BUILD_DIR DEST_DIR
set -euo pipefail
build=$1
dest=$2
rm -rf "$dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expected=(
  bin/texmill
  bin/texmill-comma
  share/applications/texmill.desktop
  share/metainfo/org.texmill.Texmill.metainfo.xml
  share/mime/packages/texmill.xml
  share/icons/hicolor/scalable/apps/texmill.svg
  share/man/man1/texmill.1.gz
  share/man/man1/texmill-comma.1.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/texmill.png")
done
# Every man page of the source tree.
expected+=(bin/texmill-render share/doc/texmill/copyright share/doc/texmill/changelog.gz
           share/doc/texmill-render/copyright share/doc/texmill-render/changelog.gz
           share/doc/texmill-render/examples/slurm/README share/doc/texmill-render/examples/slurm/submit.sh
           share/doc/texmill-render/examples/slurm/render_tile.sh share/doc/texmill-render/examples/slurm/join_tiles.sh
           share/doc/texmill-render/examples/slurm/join_r16.py)
for page in "$(dirname "$0")"/../../man/*.1; do
  expected+=("share/man/man1/$(basename "$page").gz")
done
# Every example project of the source tree, for File > New from Example.
for example in "$(dirname "$0")"/../../data/examples/*.xml; do
  expected+=("share/texmill/examples/$(basename "$example")")
done
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done
# The Python module, where Debian's python3 finds it.
compgen -G "$root/lib/python3/dist-packages/texmill.cpython-*.so" >/dev/null ||
  fail "not installed: lib/python3/dist-packages/texmill.cpython-*.so"
for p in "$root"/bin/*; do
  [ -x "$p" ] || fail "not executable: $p"
done

# Icons at the size their folder says.
for size in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/texmill.png"
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done

# The desktop entry and the metainfo pass their validators.
desktop-file-validate "$root/share/applications/texmill.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/org.texmill.Texmill.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$root/share/metainfo/org.texmill.Texmill.metainfo.xml" >&2; fail "appstreamcli validate"; }
entry="$root/share/applications/texmill.desktop"
for line in "Name=Texmill" "GenericName=Noise Texture Editor" "Categories=Graphics;3DGraphics;" \
            "Exec=texmill %f" "Icon=texmill" "MimeType=application/x-texmill-settings;"; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks: $line"
done
grep -q '^Comment=.' "$entry" || fail "desktop entry lacks a Comment"
# The settings-file type the entry names is the one the type file defines.
grep -q 'type="application/x-texmill-settings"' "$root/share/mime/packages/texmill.xml" ||
  fail "the settings-file type is not defined"
python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$root/share/mime/packages/texmill.xml" ||
  fail "the settings-file type is not well-formed XML"

# The man pages format without a warning; the programs' links lead to a page.
for page in "$root"/share/man/man1/*.1.gz; do
  warnings=$(cd "$root/share/man" && MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man page $(basename "$page"): $warnings"
  text=$(cd "$root/share/man" && MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | head -5)
  echo "$text" | grep -q "texmill" || fail "man page $(basename "$page") shows nothing"
done

# Every page reads from the checkout as well (`man -l man/PAGE.1`), with no
# link that only resolves once installed.
for page in "$(dirname "$0")"/../../man/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man page $page in the checkout: $warnings"
  MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^SYNOPSIS" || fail "man page $page reads as nothing"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree checked"
