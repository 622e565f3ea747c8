#!/usr/bin/env bash
# Installs the Debian packages the project needs (build, run and test; an X server, a small
# window manager and a key sender for the screens typed through on a real display). Safe to
# run again: apt is only called when a package is missing.
set -euo pipefail
PACKAGES=(
  g++ clang cmake ninja-build ccache pkg-config mold
  qt6-base-dev libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev
  libzint-dev libssl-dev libxml2-dev libpq-dev
  libpoppler-qt6-dev libzbar-dev
  breeze-icon-theme libqt6svg6 fonts-dejavu-core tzdata
  googletest libgtest-dev libbenchmark-dev
  postgresql postgresql-contrib postgresql-15-orafce postgresql-15-pgtap
  xvfb xauth openbox xdotool
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Pacotes ausentes: ${missing[*]}" >&2
    echo "Rode este script como root (ou instale-os com apt-get)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
