#!/usr/bin/env bash
# Checks the product's sources with g++ (the platform's compiler) one source at a time: no unity
# batch, no precompiled header, no link, only -fsyntax-only. What a unity batch hides (a missing
# include another source of the batch brings) and what only g++ refuses both fail here, though the
# clang builds of scripts/test.sh pass. The project's warning options come along with each source's
# command, so a dropped [[nodiscard]] result (-Werror=unused-result, cmake/ProjectOptions.cmake)
# fails here too.
# Usage: scripts/syntax-check.sh [build folder]  (default build/syntax; SYNTAX_JOBS parallel checks,
# default nproc). Ends with the line "syntax-check: <n> sources, <m> failed"; exits non-zero when a
# source fails or the configure step does.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/syntax}
jobs=${SYNTAX_JOBS:-$(nproc)}

# The product only (tests, benchmarks and fuzz targets stay out), each source on its own.
if ! cmake -S . -B "${dir}" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVS_UNITY_BUILD=OFF \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DVS_BUILD_TESTS=OFF -DVS_BUILD_BENCH=OFF -DVS_FUZZ=OFF >/dev/null; then
  echo "syntax-check: 0 sources, 1 failed (configure)"
  exit 1
fi

python3 - "${dir}/compile_commands.json" "${PWD}" "${jobs}" <<'EOF'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

commands_file, root, jobs = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3])
build = os.path.realpath(os.path.dirname(commands_file))
entries = []
for entry in json.load(open(commands_file)):
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    # Sources of the repository only: what the build generates (moc output) is not ours.
    if not source.startswith(root + os.sep) or source.startswith(build + os.sep):
        continue
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-c", "-MD", "-MMD"):
            kept.append(word)
    entries.append((os.path.relpath(source, root), entry["directory"], kept + ["-fsyntax-only"]))

def check(item):
    name, directory, command = item
    done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return name, done.returncode, done.stdout

failed = 0
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, status, output in pool.map(check, sorted(entries)):
        if status != 0:
            failed += 1
            print(f"==> FAILED: {name}\n{output}", flush=True)
print(f"syntax-check: {len(entries)} sources, {failed} failed", flush=True)
sys.exit(1 if failed or not entries else 0)
EOF
