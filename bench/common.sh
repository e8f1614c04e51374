# Sourced by the benchmarks. Run them pinned to two cores, so that the figures of one
# run compare: `taskset -c 2,3 bench/startup`; each says which cores it ran on.
# `bench/startup DIR` (or ZORV_BENCH_BUILD=DIR) measures a zorv built elsewhere
# (DIR/zorv and DIR/tests/fake_portal_server), for instance one of an earlier commit;
# otherwise build/bench is built here with the given targets.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
given_build="${1:-${ZORV_BENCH_BUILD:-}}"

bench_build() {
  if [ -n "$given_build" ]; then
    build="$(cd "$given_build" && pwd)"
    for file in zorv tests/fake_portal_server; do
      [ -x "$build/$file" ] || { echo "$build/$file is missing: build the targets $*" >&2; exit 1; }
    done
  else
    build="$root/build/bench"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=ON >/dev/null
    cmake --build "$build" -j 4 --target "$@" >/dev/null
  fi
  zorv="$build/zorv"
  echo "zorv: $zorv; cores: $(taskset -pc $$ | sed 's/.*: //'); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is needed: apt-get install $tool" >&2; exit 1; }
  done
}
need_gnu_time() { [ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }; }

tmp="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts a fake portal with the given arguments and sets $url to its address. It keeps
# none of this script's streams, so a pipe after the script ends with the script.
start_portal() {
  local out="$tmp/portal.${#pids[@]}"
  "$build/tests/fake_portal_server" "$@" >"$out" 2>/dev/null </dev/null &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$out" ] && break; sleep 0.05; done
  url="$(head -n 1 "$out")"
}

# Signs in to the portal at $ZORV_HOST. The fake portal numbers its tokens: the first
# sign-in gets "access-1".
sign_in() { printf 'correct horse\n' | "$zorv" auth login -u ada --password-stdin >/dev/null; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mean_of() { jq -r ".results[$2].mean" "$1"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
