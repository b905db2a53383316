#!/usr/bin/env bash
# Installs what is missing, builds Ringscribe and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake --preset default
cmake --build --preset default
ctest --preset default
