#!/usr/bin/env bash
# Installs whatever Texmill needs to build, test and run on Debian 12 (clang
# and its runtime libraries with libFuzzer for the fuzz targets), and
# generates the de_DE.UTF-8 locale for the decimal-comma tests. On a ready
# machine it only checks, which takes a second or two.
set -euo pipefail

packages=(g++ make cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libnoise-dev libhwy-dev libpng-dev libdeflate-dev libtiff-dev libjpeg-dev libexpat1-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          libepoxy-dev libgl1-mesa-dri libglx-mesa0
          xvfb xauth locales xdotool openbox
          clang libclang-rt-14-dev
          libopenexr-dev gdal-bin slurm-wlm munge
          desktop-file-utils appstream dpkg-dev man-db python3 lintian
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-gdal)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if grep -qE '^#? *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  else
    echo 'de_DE.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
