#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the main job: framework-host with
# VisitorService on its embedded defaults, until Ctrl-C (or SIGTERM), which ends the service through
# "clientDisconnected". When a display is available (DISPLAY or WAYLAND_DISPLAY), LogViewer runs
# beside it with the parameter list "BlackRedSkin 0 0 0 0 0" and shows its log search window.
# Extra arguments go to framework-host (a later --component-args replaces that list).
#
#   user data    ./run/users (created on first start, with the framework's set-up file and the
#                service's encrypted database below it); VS_RUN_USERS overrides it
#   runtime dir  $XDG_RUNTIME_DIR/vs-run, or /tmp/vs-run-<uid>: the IPC sockets and the gateway's
#                address and token files. Kept short on purpose: a socket path must fit 107 bytes,
#                so framework-host refuses a runtime folder longer than 39 bytes. VS_RUN_DIR
#                overrides it.
#   log store    a sample of 300 log entries of the last three days (scripts/sample-logs.sh,
#                written to ./run/sample-logs.json at each start), so the log search window finds
#                something; VS_RUN_LOGS names another store file, or "" for an empty store
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The same compiler and unity form as the test command's release build, so what runs here is what it tests.
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_BUILD_TESTS=OFF -DVS_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVS_UNITY_BUILD=ON >/dev/null
cmake --build build/run -j "$(nproc)"

host=build/run/host/framework-host
service=build/run/visitor-service/VisitorService
viewer=build/run/log-viewer/LogViewer

users=${VS_RUN_USERS:-${PWD}/run/users}
if [ -n "${VS_RUN_DIR:-}" ]; then
  runtime=${VS_RUN_DIR}
elif [[ "${XDG_RUNTIME_DIR:-}" == /* ]] && [ $(( ${#XDG_RUNTIME_DIR} + 7 )) -le 39 ]; then
  runtime=${XDG_RUNTIME_DIR}/vs-run
else
  runtime=/tmp/vs-run-$(id -u)
fi
# Address and token files of an earlier run that did not end cleanly would mislead the wait below.
rm -f "${runtime}/gateway.addr" "${runtime}/gateway.token"

logs=(--logs "${PWD}/run/sample-logs.json")
if [ -n "${VS_RUN_LOGS+set}" ]; then
  logs=()
  [ -n "${VS_RUN_LOGS}" ] && logs=(--logs "${VS_RUN_LOGS}")
else
  mkdir -p run
  bash scripts/sample-logs.sh run/sample-logs.json
fi

components=(--start "${service}")
with_viewer=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "${viewer}" ]; then
  components+=(--start "${viewer}" --component-args "BlackRedSkin 0 0 0 0 0")
  with_viewer=1
fi

"${host}" --runtime-dir "${runtime}" --user-data-root "${users}" ${logs[@]+"${logs[@]}"} "${components[@]}" "$@" &
host_pid=$!
trap 'kill -INT "${host_pid}" 2>/dev/null || true' INT TERM

for _ in $(seq 600); do
  if [ -s "${runtime}/gateway.addr" ] || ! kill -0 "${host_pid}" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ -s "${runtime}/gateway.addr" ]; then
  address=$(cat "${runtime}/gateway.addr")
  if [ "${with_viewer}" = 1 ]; then
    # The log viewer answers once it is connected; then it is asked to show its search window.
    auth="Authorization: Bearer $(cat "${runtime}/gateway.token")"
    for _ in $(seq 300); do
      if curl -s -f -o /dev/null -H "${auth}" -d '{"method": "showWnd", "data": {"type": 1, "id": "LogSearch"}}' \
           "http://${address}/host/components/Log.C/ipc" || ! kill -0 "${host_pid}" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
  fi
  cat <<INFO

VisitorService runs under framework-host$([ "${with_viewer}" = 1 ] && echo ", LogViewer beside it").
  gateway     http://${address}
  token file  ${runtime}/gateway.token
  user data   ${users}
Try, from another terminal:
  curl -H "Authorization: Bearer \$(cat ${runtime}/gateway.token)" \\
       -d '{"templateTest": {"test": "hello"}}' http://${address}/Orbit/v1/template/tests
Press Ctrl-C to stop.

INFO
fi

status=0
while true; do
  wait "${host_pid}" && status=0 || status=$?
  if ! kill -0 "${host_pid}" 2>/dev/null; then
    break
  fi
done
exit "${status}"
