#!/usr/bin/env bash
# Installs what a fresh machine lacks, builds the main example and runs a
# call with the arguments given (see ./build/bin/zeq_call --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc 2>/dev/null || echo 4)" --target zeq_call
exec ./build/bin/zeq_call "$@"
