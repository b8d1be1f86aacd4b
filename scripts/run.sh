#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the main job: framework-host with
# VisitorService on its embedded defaults. Extra arguments go to framework-host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

host=build/release/host/framework-host
service=build/release/visitor-service/VisitorService
if [ ! -x "${host}" ] || [ ! -x "${service}" ]; then
  echo "Built the libraries; framework-host and VisitorService are not part of this build yet."
  exit 0
fi
exec "${host}" --start "${service}" "$@"
