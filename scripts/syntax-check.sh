#!/usr/bin/env bash
# Checks every source of the repository that a build compiles (the product, tests/, bench/ and
# fuzz/) with g++ (the platform's compiler) one source at a time: no unity batch, no precompiled
# header, no link, only -fsyntax-only. What a unity batch hides (a missing include another source of
# the batch brings), what the tests' precompiled header hides (GoogleTest and the common standard
# headers) and what only g++ refuses all fail here, though the clang builds of scripts/test.sh pass.
# The project's warning options come along with each source's command, so a dropped [[nodiscard]]
# result (-Werror=unused-result, cmake/ProjectOptions.cmake) fails here too. A source that includes
# the moc output of its own file ("<name>.moc") gets it made first (its target's autogen step).
# Usage: scripts/syntax-check.sh [build folder]  (default build/syntax; SYNTAX_JOBS parallel checks,
# default nproc). Ends with the line "syntax-check: <n> sources, <m> failed"; exits non-zero when a
# source fails or the configure step does.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/syntax}
jobs=${SYNTAX_JOBS:-$(nproc)}

# Every target, tests, benchmarks and fuzz targets included (the fuzz targets' libFuzzer option is
# a link option, and nothing is linked), each source on its own.
if ! cmake -S . -B "${dir}" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVS_UNITY_BUILD=OFF \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DVS_BUILD_TESTS=ON -DVS_BUILD_BENCH=ON -DVS_FUZZ=ON >/dev/null; then
  echo "syntax-check: 0 sources, 1 failed (configure)"
  exit 1
fi

python3 - "${dir}/compile_commands.json" "${PWD}" "${jobs}" <<'EOF'
import json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

commands_file, root, jobs = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3])
build = os.path.realpath(os.path.dirname(commands_file))
own_moc = re.compile(r'^\s*#\s*include\s*"[^"/]+\.moc"', re.MULTILINE)
entries, autogen = [], set()
for entry in json.load(open(commands_file)):
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    # Sources of the repository only: what the build generates (moc output) is not ours.
    if not source.startswith(root + os.sep) or source.startswith(build + os.sep):
        continue
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip, output = [], None, ""
    for word in words:
        if skip:
            if skip == "-o":
                output = word
            skip = None
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = word
        elif word not in ("-c", "-MD", "-MMD"):
            kept.append(word)
    # The object's folder names the target: <folder>/CMakeFiles/<target>.dir/...
    target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if target and own_moc.search(open(source, errors="replace").read()):
        autogen.add(target.group(1) + "_autogen")
    entries.append((os.path.relpath(source, root), entry["directory"], kept + ["-fsyntax-only"]))

# The moc output that sources include must exist before they are checked.
for name in sorted(autogen):
    made = subprocess.run(["cmake", "--build", build, "--target", name], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if made.returncode != 0:
        print(f"==> FAILED: {name}\n{made.stdout}", flush=True)
        print(f"syntax-check: {len(entries)} sources, 1 failed (moc output)", flush=True)
        sys.exit(1)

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
