#!/usr/bin/env bash
# Shared by run.sh and test.sh: install the Debian packages the build needs
# when they are missing, then configure and build into build/: the targets
# named as arguments, or everything without any.
#
# In CI (CI=true) a compiler warning fails the build; elsewhere it does not,
# so that a newer compiler's new warning never stops a user's ./run.sh.
set -euo pipefail

PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev fonts-dejavu-extra)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RZ_BUILD_DIR:-$ROOT/build}"
WARNINGS_AS_ERRORS=OFF
if [ "${CI:-}" = true ]; then
  WARNINGS_AS_ERRORS=ON
fi
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$BUILD" --parallel "$(nproc)" --target "$@"
else
  cmake --build "$BUILD" --parallel "$(nproc)"
fi
