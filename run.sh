#!/usr/bin/env bash
# Builds what it runs (the program, the simulated driver libraries and the
# simulated calibrator; ./test.sh builds the tests and benchmarks too) and
# starts the program with the simulated module: the simulated
# driver libraries come first in the library search, so every interface of the
# connection dialog reaches a simulated RZ-408 at bus address 1
# (RZ_SIM_MODEL=204 ./run.sh: an RZ-204). A simulated calibrator started
# beside it drives the module's inputs (see the README).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/tools/setup.sh" W_rz204_408 rzdrivers rz_simcal
BUILD="${RZ_BUILD_DIR:-$ROOT/build}"
export LD_LIBRARY_PATH="$BUILD/drivers${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export RZ_SIM_LIVE=1
# Where the simulated calibrator (build/simcal/rz_simcal) tells the simulated
# module what its output does; it uses the same file by default.
export RZ_SIMCAL_STATE="${RZ_SIMCAL_STATE:-$BUILD/simcal.state}"
exec "$BUILD/bin/W_rz204_408" "$@"
