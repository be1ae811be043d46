#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine. Idempotent: it installs only
# the packages that are missing, runs apt-get update first when something is missing, and says what
# it installs. Later parts of the engine add to the list below.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  binutils
  libcairo2-dev
  libpng-dev
  zlib1g-dev
  libpango1.0-dev
  fonts-dejavu-core
  clang-14
  libclang-rt-14-dev
  qpdf
  poppler-utils
  protobuf-compiler
  libprotobuf-dev
  libegl-dev
  libgl-dev
  libegl-mesa0
  libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
