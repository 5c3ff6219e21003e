#!/usr/bin/env bash
# Installs what is missing, builds Vorantix in Release and starts it on the
# current display.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); cannot show the window." >&2
  exit 1
fi

scripts/install-deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$jobs" --target vorantix

# The program keeps "settings", "Dictionaries" and "Configs" in its working
# directory; the build folder keeps them out of the source tree.
cd build-release
exec ./vorantix "$@"
