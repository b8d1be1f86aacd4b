#!/usr/bin/env bash
# Writes a small sample log store for framework-host (--logs FILE, the body of POST /host/logs):
# 300 entries, system and operation logs, one every 15 minutes back from now (so the last three
# days and today), of three users, with the users list and the display formats. The times are
# the machine's local time, as the log search window's range is.
#
#   bash scripts/sample-logs.sh OUT.json
set -euo pipefail
out=${1:?usage: sample-logs.sh OUT.json}

users=(admin operator guard)
system_types=("Start" "Stop" "Device Online" "Device Offline")
operation_types=("Login" "Logout" "Add Visitor" "Remote Door Open" "Log Search")
devices=("Door controller 1" "Door controller 2" "Visitor terminal 1" "Visitor terminal 2")
categories=("Access controller" "Access controller" "Visitor terminal" "Visitor terminal")
groups=("Building A" "Building B")

now=$(date +%s)
{
  printf '{"userInfoList": [{"guid": "U0000000000000000000000000000001", "sname": "admin"},\n'
  printf '                  {"guid": "U0000000000000000000000000000002", "sname": "operator"},\n'
  printf '                  {"guid": "U0000000000000000000000000000003", "sname": "guard"}],\n'
  printf ' "DateTimeFormat": {"DateFormat": "yyyy-MM-dd", "TimeFormat": "HH:mm:ss"},\n'
  printf ' "logDataList": [\n'
  for ((i = 299; i >= 0; i--)); do
    time=$(printf '%(%Y-%m-%d %H:%M:%S)T' $((now - i * 900)))
    d=$((i % 4))
    if ((i % 3 == 0)); then
      main="System Log"
      type=${system_types[$((i / 3 % 4))]}
      user=admin  # the window's "All" asks for the users' entries: a system entry needs one too
      detail="${type}: ${devices[$d]}"
    else
      main="Operation Log"
      type=${operation_types[$((i % 5))]}
      user=${users[$((i % 3))]}
      detail="${type} by ${user} at ${devices[$d]}"
    fi
    printf '  {"time": "%s", "userName": "%s", "mainType": "%s", "logType": "%s", "deviceName": "%s",' \
      "${time}" "${user}" "${main}" "${type}" "${devices[$d]}"
    printf ' "deviceCategory": "%s", "groupName": "%s", "elementName": "Door %d", "elementType": "Door",' \
      "${categories[$d]}" "${groups[$((i % 2))]}" $((d + 1))
    printf ' "detailInfo": "%s"}%s\n' "${detail}" "$([ "${i}" -gt 0 ] && echo ,)"
  done
  printf ']}\n'
} > "${out}"
