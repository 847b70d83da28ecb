# Sourced by scripts/bench-cimxml: the tree measured beside a baseline
# build in one run, rounds of both in turns, so that both meet the same
# load of the machine.
#
# QUMO_BENCH_BASELINE names the baseline: a build directory holding
# bin/qumo, or a git revision, built (Release, the same targets) from its
# exported sources under build-bench-base. QUMO_BENCH_PAIRED_ROUNDS rounds
# (6 unless set); in each, in turns (the first build alternating), each
# build:
# - starts on a fresh run directory (made as the script makes its own, no
#   state kept from an earlier start) and on a restart of that directory:
#   the time to the first answer, asked as the script asks it;
# - serves 8 clients x 10 plain enumerations and then 8 x 10 static GETs of
#   the same bytes: the server's CPU time per request of each.
# Then, with perf on PATH, 5 starts of each under perf record until the
# first answer: the share of those samples in the dynamic linker.
# Prints the medians per build and the ratios tree/baseline with their
# targets.

paired_build_baseline() {
  local base=$1 dir=$ROOT/build-bench-base
  if [ -x "$base/bin/qumo" ]; then
    PAIRED_BASE=$(cd "$base" && pwd)
    PAIRED_BASE_NAME=$PAIRED_BASE
    return
  fi
  local rev
  rev=$(git -C "$ROOT" rev-parse --verify --quiet "$base^{commit}") ||
    { echo "bench-cimxml: QUMO_BENCH_BASELINE is neither a build directory nor a revision: $base" >&2; exit 2; }
  PAIRED_BASE=$dir/build
  PAIRED_BASE_NAME=${rev:0:12}
  [ "${QUMO_BENCH_NO_BUILD:-0}" = 1 ] && [ -x "$PAIRED_BASE/bin/qumo" ] && return
  # The sources are replaced whole only when the revision changes, so that
  # a rebuild of the same revision is incremental.
  if [ "$(cat "$dir/revision" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git -C "$ROOT" archive "$rev" | tar -x -C "$dir/src"
    echo "$rev" >"$dir/revision"
  fi
  mkdir -p "$PAIRED_BASE"
  if ! (export CCACHE_BASEDIR=$dir/src
        cmake -S "$dir/src" -B "$PAIRED_BASE" -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" \
          -DQUMO_TESTS=ON -DQUMO_BENCHMARKS=OFF &&
        cmake --build "$PAIRED_BASE" -j "${QUMO_BENCH_JOBS:-$(nproc)}" \
          --target qumo cimxml_adapter cxbenchprovider) >"$dir/bench-build.log" 2>&1; then
    tail -40 "$dir/bench-build.log" >&2
    echo "bench-cimxml: the baseline build failed; see $dir/bench-build.log" >&2
    exit 1
  fi
}

# A fresh run directory for BUILD under DIR, as the script made its own:
# the same settings with the paths moved, a port of its own.
paired_run_dir() {
  local build=$1 dir=$2 port f
  rm -rf "$dir"
  mkdir -p "$dir/conf" "$dir/logs" "$dir/www" "$dir/prg" "$dir/work" "$dir/providers"
  cp "$WORK"/prg/* "$dir/prg/"
  ln "$WORK/www/ready.txt" "$WORK/www/bench.xml" "$dir/www/"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  for f in "$WORK"/conf/*.xml; do
    # The plug-in directory first: it lies under the build, not the run
    # directory.
    sed -e "s|\"$BUILD/lib\"|\"$build/lib\"|g" -e "s|\"$WORK/|\"$dir/|g" -e "s|\"$WORK\"|\"$dir\"|g" \
      -e "s|<port>$PORT</port>|<port>$port</port>|" "$f" >"$dir/conf/${f##*/}"
  done
  echo "$port" >"$dir/port"
}

# Starts BUILD on DIR and waits for its first answer; sets P_PID, P_LAUNCHED
# and P_FIRST_MS (empty when it did not answer). With a perf data file as
# third argument, runs it under perf record until that answer.
paired_start() {
  local build=$1 dir=$2 profile=${3:-} port user=
  port=$(cat "$dir/port")
  [ "$AUTH" = 1 ] && user="admin:$PASSWORD"
  rm -f "$dir/started" "$dir/started.up" "$dir/first"
  python3 - "$port" "$dir/started" "$user" >"$dir/first" <<'PY' &
import base64, os, socket, sys, time
port, started, user = int(sys.argv[1]), sys.argv[2], sys.argv[3]
request = b"GET /ready.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
if user:
    request += b"Authorization: Basic " + base64.b64encode(user.encode()) + b"\r\n"
request += b"\r\n"
open(started + ".up", "w").close()
while not os.path.exists(started):
    time.sleep(0.001)
deadline = time.time() + 60
while time.time() < deadline:
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(request)
            if s.recv(16).startswith(b"HTTP/1.1 200"):
                print(int(time.time() * 1000) - int(open(started).read()))
                break
    except OSError:
        pass
    time.sleep(0.002)
PY
  local poller=$!
  while [ ! -e "$dir/started.up" ]; do sleep 0.01; done
  local perf=()
  if [ -n "$profile" ]; then
    rm -f "$dir/perf.ctl" "$dir/perf.ack"
    mkfifo "$dir/perf.ctl" "$dir/perf.ack"
    exec {P_CTL}<>"$dir/perf.ctl" {P_ACK}<>"$dir/perf.ack"
    perf=(perf record -q --control "fd:$P_CTL,$P_ACK" -e cpu-clock -F 20000 -o "$profile" --)
  fi
  if [ -n "$profile" ]; then
    # Under perf the start is not timed, and only qumo is recorded.
    now_ms >"$dir/started"
    (unset PELK_QUMO_DIR_CONFIG; exec "${PIN[@]}" "${perf[@]}" \
      "$build/bin/qumo" -c "$dir/conf" >"$dir/qumo_out.txt" 2>&1) &
  else
    (unset PELK_QUMO_DIR_CONFIG; exec "${PIN[@]}" bash -c \
      't=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)) >"$1"; shift; exec "$@"' mark "$dir/started" \
      "$build/bin/qumo" -c "$dir/conf" >"$dir/qumo_out.txt" 2>&1) &
  fi
  P_LAUNCHED=$!
  wait "$poller" || true
  if [ -n "$profile" ]; then
    local ack
    echo disable >&"$P_CTL"
    read -r -t 10 -u "$P_ACK" ack || true
    exec {P_CTL}>&- {P_ACK}>&-
    P_PID=$(pgrep -P "$P_LAUNCHED" -x qumo || echo "$P_LAUNCHED")
  else
    P_PID=$P_LAUNCHED
  fi
  P_FIRST_MS=$(cat "$dir/first")
  if [ -z "$P_FIRST_MS" ]; then
    echo "bench-cimxml: $build/bin/qumo did not answer on $dir" >&2
    tail -20 "$dir/qumo_out.txt" "$dir/logs/cimomlog.txt" >&2 2>/dev/null || true
    bench_stop_server "$P_PID" "$P_LAUNCHED"
    exit 1
  fi
}

paired_stop() {
  bench_stop_server "$P_PID" "$P_LAUNCHED"
  wait "$P_LAUNCHED" 2>/dev/null || true
}

# One round of BUILD (its tag: base or tree): the two starts, then the CPU
# per request under 8 clients.
paired_round() {
  local build=$1 tag=$2 dir=$WORK/paired.$2 ticks hz
  hz=$(getconf CLK_TCK)
  paired_run_dir "$build" "$dir"
  paired_start "$build" "$dir"
  echo "$P_FIRST_MS" >>"$WORK/paired.$tag.fresh"
  paired_stop
  paired_start "$build" "$dir"
  echo "$P_FIRST_MS" >>"$WORK/paired.$tag.restart"
  local saved_url=$URL saved_pid=$QUMO_PID
  URL="http://127.0.0.1:$(cat "$dir/port")"
  QUMO_PID=$P_PID
  # The provider makes its instances on the first enumeration.
  client enumerate 1 "$dir/warm"
  check_codes "$dir/warm" "the baseline's first enumeration"
  ticks=$(cpu_ticks)
  parallel enumerate 10 "$dir/enum8"
  awk -v t="$(($(cpu_ticks) - ticks))" -v hz="$hz" 'BEGIN {printf "%.2f\n", t * 1000 / hz / 80}' \
    >>"$WORK/paired.$tag.enum8"
  ticks=$(cpu_ticks)
  parallel fetch 10 "$dir/static8"
  awk -v t="$(($(cpu_ticks) - ticks))" -v hz="$hz" 'BEGIN {printf "%.2f\n", t * 1000 / hz / 80}' \
    >>"$WORK/paired.$tag.static8"
  URL=$saved_url
  QUMO_PID=$saved_pid
  paired_stop
}

paired_median() { sort -g "$1" | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.2f", m}'; }
paired_list() { paste -sd' ' "$1"; }

# The share of the samples of FILE (starts until the first answer) in the
# dynamic linker, in percent.
paired_linker_share() {
  perf report -i "$1" --sort dso --stdio -q 2>/dev/null |
    awk '$NF ~ /^ld-linux/ {gsub("%", "", $1); s += $1} END {printf "%.1f", s}'
}

bench_paired() {
  local rounds=${QUMO_BENCH_PAIRED_ROUNDS:-6} r tag
  [[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "bench-cimxml: QUMO_BENCH_PAIRED_ROUNDS is not a count: $rounds" >&2; exit 2; }
  rm -f "$WORK"/paired.*.{fresh,restart,enum8,static8}
  local load_before
  load_before=$(load)
  for r in $(seq 1 "$rounds"); do
    if [ $((r % 2)) = 1 ]; then
      paired_round "$PAIRED_BASE" base
      paired_round "$BUILD" tree
    else
      paired_round "$BUILD" tree
      paired_round "$PAIRED_BASE" base
    fi
  done
  local share_base=n/a share_tree=n/a
  if [ "$BENCH_PERF_MODE" != none ]; then
    local i build dir
    for tag in base tree; do
      build=$PAIRED_BASE
      [ "$tag" = tree ] && build=$BUILD
      dir=$WORK/paired.$tag
      : >"$WORK/paired.$tag.share"
      for i in 1 2 3 4 5; do
        paired_run_dir "$build" "$dir"
        paired_start "$build" "$dir" "$dir.perf.$i"
        paired_stop
        paired_linker_share "$dir.perf.$i" >>"$WORK/paired.$tag.share"
        echo >>"$WORK/paired.$tag.share"
      done
    done
    share_base=$(paired_median "$WORK/paired.base.share")%
    share_tree=$(paired_median "$WORK/paired.tree.share")%
  fi
  local m
  for tag in base tree; do
    for m in fresh restart enum8 static8; do
      printf -v "P_${tag}_$m" '%s' "$(paired_median "$WORK/paired.$tag.$m")"
    done
  done
  echo "paired with the baseline $PAIRED_BASE_NAME, $rounds rounds in turns (load before $load_before, after $(load)):"
  echo "  start to first answer, fresh run directory: baseline $P_base_fresh ms ($(paired_list "$WORK/paired.base.fresh")), tree $P_tree_fresh ms ($(paired_list "$WORK/paired.tree.fresh")), ratio $(
    ratio "$P_tree_fresh" "$P_base_fresh"), target 0.7"
  echo "  start to first answer, restart:             baseline $P_base_restart ms ($(paired_list "$WORK/paired.base.restart")), tree $P_tree_restart ms ($(paired_list "$WORK/paired.tree.restart")), ratio $(
    ratio "$P_tree_restart" "$P_base_restart"), target 0.7"
  echo "  dynamic linker's share of the start's samples (median of 5 starts each): baseline $share_base, tree $share_tree, target under 10%"
  echo "  8 clients x 10, server CPU per plain enumeration: baseline $P_base_enum8 ms ($(paired_list "$WORK/paired.base.enum8")), tree $P_tree_enum8 ms ($(paired_list "$WORK/paired.tree.enum8")), ratio $(
    ratio "$P_tree_enum8" "$P_base_enum8"), target 0.8"
  echo "                   per static GET of the same bytes: baseline $P_base_static8 ms, tree $P_tree_static8 ms"
}
