#!/usr/bin/env bash
# Installs what is missing, builds Ringscribe and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset app >/dev/null
cmake --build --preset app
exec build-app/app/ringscribe
