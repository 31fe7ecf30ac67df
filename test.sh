#!/usr/bin/env bash
# Builds everything, the tests and benchmarks included, and runs every test
# on Qt's offscreen platform. In CI (CI=true) a compiler warning fails the build.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/tools/setup.sh"
BUILD="${RZ_BUILD_DIR:-$ROOT/build}"
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
