# Sourced by scripts/bench-cimxml: its HTTPS lines. bench_https runs once
# the main server has stopped; it starts qumo again on the same run
# directory with the shipped TLS settings (those of config/Security_settings.xml:
# the certificate and key it makes on the first HTTPS connection) and an
# HTTPS port beside a new HTTP port, and prints:
# - the plain enumeration over HTTPS beside over HTTP, one curl on a kept
#   connection each, in 4 alternating rounds of 5 requests (after one on
#   the same connection that is not counted, so no handshake is in them):
#   the medians of 20, their ratio with its target, and the server's and
#   curl's CPU time per request of each (the uncounted ones included); in
#   the same rounds the same for a static file of the enumeration's bytes,
#   which is what the transfer alone costs each way;
# - a new TLS connection's handshake (from the TCP connect to the end of
#   the client's handshake, then closed) against qumo beside against
#   "openssl s_server" with a fresh key of the same kind as qumo's
#   certificate, on the server's cores, made to speak the protocol
#   version, cipher and group qumo negotiates with the same client (a
#   Python program): 10 alternating rounds of 50 handshakes each, the
#   medians, their ratio with its target, and each server's CPU time per
#   handshake.
# With QUMO_BENCH_HTTPS_PROFILE=<prefix>, perf records qumo (processor
# clock, call graphs) during the HTTPS enumerations into <prefix>.enumeration
# (or the HTTPS static files with QUMO_BENCH_HTTPS_PROFILE_OF=fetch) and
# during the handshakes into <prefix>.handshake; QUMO_BENCH_HTTPS_CALLGRAPH
# gives perf's call-graph option instead of -g ("--call-graph dwarf"
# follows the TLS library, which keeps no frame pointers).
# Uses what bench-cimxml defines: WORK, BUILD, PIN, CPUS, AUTH, PASSWORD,
# COUNT, client_config, check_codes, median_ms, ratio and load.

# "code seconds" lines of the requests after the first of one curl making
# 1 + n requests of what on one kept connection, appended to out; the
# client's CPU time in ms (user and system) added to out.cpu.
bench_https_block() {
  local what=$1 n=$2 out=$3 extra=${4:-} used
  { [ -z "$extra" ] || printf '%s\n' "$extra"; client_config "$what" $((n + 1)); } >"$out.conf"
  used=$( { curl -s --max-time 3600 -K "$out.conf" -w '%{http_code} %{time_total}\n' |
              tail -n +2 >>"$out" || true; times; } | tail -1)
  awk -v t="$used" -v before="$(cat "$out.cpu" 2>/dev/null || echo 0)" 'BEGIN {
    split(t, f, " "); s = before
    for (i = 1; i <= 2; i++) { split(f[i], p, "m"); s += (p[1] * 60 + p[2]) * 1000 }
    printf "%.1f", s }' >"$out.cpu.new"
  mv "$out.cpu.new" "$out.cpu"
}

bench_https_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
bench_https_cpu_ms() {
  awk -v t="$1" -v n="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", (n > 0 ? t * 1000 / hz / n : 0)}'
}

# The client of the handshakes (a Python program, the same for both
# servers): "probe HOST:PORT" prints the protocol version and cipher it
# negotiates; "time ROUNDS N HOST:PORT=PID..." makes N new connections to
# each server in turn, ROUNDS times, timing each from the TCP connect to
# the end of its handshake (each then closed with a close notification),
# and prints for each server the median in ms and the server's CPU time per
# handshake in ms.
bench_https_client_program() {
  cat >"$WORK/https-client.py" <<'PY'
import os, socket, ssl, statistics, sys, time

def context():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    return ctx

def connect(ctx, target):
    host, port = target.rsplit(":", 1)
    plain = socket.create_connection((host, int(port)), timeout=30)
    plain.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return ctx.wrap_socket(plain)

def close(tls):
    try:
        tls.unwrap().close()
    except (OSError, ssl.SSLError):
        tls.close()

def ticks(pid):
    with open("/proc/%s/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

ctx = context()
if sys.argv[1] == "probe":
    tls = connect(ctx, sys.argv[2])
    print(tls.version(), tls.cipher()[0])
    close(tls)
    sys.exit(0)
rounds, n = int(sys.argv[2]), int(sys.argv[3])
servers = [arg.rsplit("=", 1) for arg in sys.argv[4:]]
times = {target: [] for target, _ in servers}
used = {target: 0 for target, _ in servers}
for _ in range(rounds):
    for target, pid in servers:
        before = ticks(pid)
        for _ in range(n):
            start = time.perf_counter()
            tls = connect(ctx, target)
            times[target].append(time.perf_counter() - start)
            close(tls)
        used[target] += ticks(pid) - before
hz = os.sysconf("SC_CLK_TCK")
print(" ".join("%.3f %.3f" % (statistics.median(times[target]) * 1000,
                              used[target] * 1000 / hz / len(times[target]))
               for target, _ in servers))
PY
}

# "version cipher group" that the client negotiates with HOST:PORT; the
# group as openssl s_client sees it.
bench_https_probe() {
  local vc group
  vc=$(python3 "$WORK/https-client.py" probe "$1" 2>/dev/null) || return 0
  group=$(openssl s_client -connect "$1" </dev/null 2>/dev/null |
    sed -n 's/^Server Temp Key: \(ECDH, \)\{0,1\}\([^,]*\),.*/\2/p')
  [ -n "$group" ] && echo "$vc $group"
}

bench_https_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# perf on the running server, enabled only between on and off.
bench_https_profile_start() {
  local pid=$1 file=$2
  rm -f "$WORK/https.ctl" "$WORK/https.ack"
  mkfifo "$WORK/https.ctl" "$WORK/https.ack"
  perf record -q -D -1 --control "fifo:$WORK/https.ctl,$WORK/https.ack" -e cpu-clock -F 1999 ${QUMO_BENCH_HTTPS_CALLGRAPH:--g} \
    -p "$pid" -o "$file" >"$WORK/https.perf.out" 2>&1 &
  HTTPS_PERF=$!
  exec {HTTPS_CTL}>"$WORK/https.ctl" {HTTPS_ACK}<"$WORK/https.ack"
}
bench_https_profile() {
  local ack
  echo "$([ "$1" = on ] && echo enable || echo disable)" >&"$HTTPS_CTL"
  read -r -t 10 -u "$HTTPS_ACK" ack || true
}
bench_https_profile_stop() {
  kill -INT "$HTTPS_PERF" 2>/dev/null || true
  wait "$HTTPS_PERF" 2>/dev/null || true
  exec {HTTPS_CTL}>&- {HTTPS_ACK}<&-
}

bench_https() {
  local conf=$WORK/conf-https http_port https_port pid launched url_http url_https
  local profile=${QUMO_BENCH_HTTPS_PROFILE:-} i code
  http_port=$(bench_https_free_port)
  https_port=$(bench_https_free_port)
  while [ "$https_port" = "$http_port" ]; do https_port=$(bench_https_free_port); done
  rm -rf "$conf"
  mkdir -p "$conf" "$WORK/certs"
  chmod 700 "$WORK/certs"
  cp "$WORK"/conf/*.xml "$conf/"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<QumoSettings>\n%s\n%s\n</QumoSettings>\n' \
    "  <QumoSetting Name=\"Port0\"><port>$http_port</port><interfaces><interface><ip>127.0.0.1</ip></interface></interfaces></QumoSetting>" \
    "  <QumoSetting Name=\"Port1\"><port>$https_port</port><secure>true</secure><interfaces><interface><ip>127.0.0.1</ip></interface></interfaces></QumoSetting>" \
    >"$conf/Port_settings.xml"
  # The shipped TLS settings beside the benchmark's security settings.
  local security
  security=$(<"$conf/Security_settings.xml")
  printf '%s\n%s\n</QumoSettings>\n' "${security%</QumoSettings>*}" \
    "$(grep -E 'Name="(CertificatesDirectory|GenerateCertificate|SSL[A-Za-z]*)"' config/Security_settings.xml)" \
    >"$conf/Security_settings.xml"

  (unset PELK_QUMO_DIR_CONFIG; exec "${PIN[@]}" "$BUILD/bin/qumo" -c "$conf") >"$WORK/https_out.txt" 2>&1 &
  launched=$!
  pid=$launched
  # bench-cimxml's cleanup stops it should the run end early.
  QUMO_PID=$pid
  LAUNCHED=$launched
  url_http="http://127.0.0.1:$http_port"
  url_https="https://127.0.0.1:$https_port"
  local credentials=()
  [ "$AUTH" = 1 ] && credentials=(-u "admin:$PASSWORD")
  code=
  for _ in $(seq 1 600); do
    code=$(curl -s -o /dev/null --max-time 5 -w '%{http_code}' "${credentials[@]}" "$url_http/ready.txt" || true)
    [ "$code" = 200 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$code" != 200 ]; then
    echo "HTTPS:                    failed: qumo did not answer on its second start"
    tail -20 "$WORK/https_out.txt" "$WORK/logs/cimomlog.txt" 2>/dev/null >&2
    bench_stop_server "$pid" "$launched"
    return
  fi
  # The first HTTPS answer (the certificate is made for it) and the HTTP
  # one of the same server must be the same bytes.
  local saved_url=$URL
  URL=$url_https
  { echo insecure; client_config enumerate 1 "$WORK/https.body"; } >"$WORK/https.once"
  code=$(curl -s --max-time 600 -K "$WORK/https.once" -w '%{http_code}' || true)
  URL=$url_http
  client_config enumerate 1 "$WORK/http.body" >"$WORK/http.once"
  curl -s --max-time 600 -K "$WORK/http.once" >/dev/null || true
  if [ "$code" != 200 ] || ! cmp -s "$WORK/https.body" "$WORK/http.body" ||
     [ "$(grep -c '<INSTANCE ' "$WORK/https.body")" != "$COUNT" ]; then
    echo "HTTPS:                    failed: the enumeration over HTTPS answered $code, not the HTTP answer"
    URL=$saved_url
    bench_stop_server "$pid" "$launched"
    return
  fi
  rm -f "$WORK/https.body" "$WORK/http.body"

  [ -n "$profile" ] && bench_https_profile_start "$pid" "$profile.enumeration"
  # In each round the enumeration and the static file of the same bytes,
  # over HTTP and over HTTPS.
  local -A ticks=()
  local what scheme t
  for what in enumerate fetch; do
    for scheme in http https; do
      : >"$WORK/$scheme.$what"
      rm -f "$WORK/$scheme.$what.cpu"
      ticks[$scheme.$what]=0
    done
  done
  for i in 1 2 3 4; do
    for what in enumerate fetch; do
      for scheme in http https; do
        if [ "$scheme" = http ]; then URL=$url_http; else URL=$url_https; fi
        [ -n "$profile" ] && [ "$scheme.$what" = "https.${QUMO_BENCH_HTTPS_PROFILE_OF:-enumerate}" ] && bench_https_profile on
        t=$(bench_https_ticks "$pid")
        bench_https_block "$what" 5 "$WORK/$scheme.$what" "$([ "$scheme" = https ] && echo insecure)"
        ticks[$scheme.$what]=$((ticks[$scheme.$what] + $(bench_https_ticks "$pid") - t))
        [ -n "$profile" ] && [ "$scheme.$what" = "https.${QUMO_BENCH_HTTPS_PROFILE_OF:-enumerate}" ] && bench_https_profile off
      done
    done
  done
  [ -n "$profile" ] && bench_https_profile_stop
  URL=$saved_url
  for what in enumerate fetch; do
    for scheme in http https; do
      check_codes "$WORK/$scheme.$what" "$what over $scheme"
    done
  done
  # "median ms (server CPU ms, curl's CPU ms)" per request of a kind.
  bench_https_figures() {
    echo "$(median_ms "$WORK/$1.$2") ms (server CPU $(bench_https_cpu_ms "${ticks[$1.$2]}" 24) ms, curl's $(
      awk -v a="$(cat "$WORK/$1.$2.cpu")" 'BEGIN {printf "%.1f", a / 24}') ms)"
  }
  echo "HTTPS, kept connections:  enumeration over HTTPS $(bench_https_figures https enumerate), over HTTP $(
    bench_https_figures http enumerate), medians of 20, ratio $(ratio "$(median_ms "$WORK/https.enumerate")" \
    "$(median_ms "$WORK/http.enumerate")") (target: at most 1.3)   (load $(load))"
  echo "                          the same bytes as a static file over HTTPS $(bench_https_figures https fetch), over HTTP $(
    bench_https_figures http fetch), ratio $(ratio "$(median_ms "$WORK/https.fetch")" "$(median_ms "$WORK/http.fetch")")"

  # The negotiated protocol, cipher and group of qumo with the client;
  # then s_server speaking the same with a fresh key of qumo's kind.
  local probe version cipher group key_args key_kind
  bench_https_client_program
  probe=$(bench_https_probe "127.0.0.1:$https_port")
  read -r version cipher group <<<"$probe"
  local text
  text=$(openssl x509 -in "$WORK/certs/server.crt" -noout -text 2>/dev/null || true)
  key_args=()
  case $text in
    *"Public Key Algorithm: rsaEncryption"*)
      local bits
      bits=$(sed -n 's/.*Public-Key: (\([0-9]*\) bit).*/\1/p' <<<"$text" | head -1)
      key_args=(-newkey "rsa:$bits")
      key_kind="RSA $bits"
      ;;
    *"Public Key Algorithm: id-ecPublicKey"*)
      local curve
      curve=$(sed -n 's/.*ASN1 OID: \([A-Za-z0-9-]*\).*/\1/p' <<<"$text" | head -1)
      key_args=(-newkey ec -pkeyopt "ec_paramgen_curve:$curve")
      key_kind="EC $curve"
      ;;
    *"Public Key Algorithm: ED25519"*)
      key_args=(-newkey ed25519)
      key_kind=Ed25519
      ;;
  esac
  if [ -z "$group" ] || [ ${#key_args[@]} = 0 ]; then
    echo "HTTPS handshakes:         failed: no negotiated parameters ($probe) or an unknown key kind"
    bench_stop_server "$pid" "$launched"
    return
  fi
  local version_flag
  case $version in
    TLSv1.3) version_flag=(-tls1_3 -ciphersuites "$cipher") ;;
    TLSv1.2) version_flag=(-tls1_2 -cipher "$cipher") ;;
    *) version_flag=() ;;
  esac
  openssl req -x509 "${key_args[@]}" -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$WORK/sserver.key" -out "$WORK/sserver.crt" >/dev/null 2>&1
  local sport spid
  sport=$(bench_https_free_port)
  "${PIN[@]}" openssl s_server -quiet -www -accept "127.0.0.1:$sport" -cert "$WORK/sserver.crt" \
    -key "$WORK/sserver.key" "${version_flag[@]}" -groups "$group" </dev/null >"$WORK/sserver.out" 2>&1 &
  spid=$!
  BENCH_HTTPS_SSERVER=$spid
  trap 'kill "$BENCH_HTTPS_SSERVER" 2>/dev/null || true; cleanup' EXIT
  local sprobe=
  for _ in $(seq 1 100); do
    sprobe=$(bench_https_probe "127.0.0.1:$sport")
    [ -n "$sprobe" ] && break
    sleep 0.05
  done
  if [ "$sprobe" != "$probe" ]; then
    echo "HTTPS handshakes:         failed: s_server negotiated \"$sprobe\", qumo \"$probe\""
    kill "$spid" 2>/dev/null || true
    wait "$spid" 2>/dev/null || true
    bench_stop_server "$pid" "$launched"
    return
  fi
  [ -n "$profile" ] && bench_https_profile_start "$pid" "$profile.handshake" && bench_https_profile on
  local hand
  hand=$(python3 "$WORK/https-client.py" time 10 50 "127.0.0.1:$https_port=$pid" \
    "127.0.0.1:$sport=$spid" || true)
  [ -n "$profile" ] && bench_https_profile off && bench_https_profile_stop
  kill "$spid" 2>/dev/null || true
  wait "$spid" 2>/dev/null || true
  bench_stop_server "$pid" "$launched"
  local qumo_ms qumo_cpu s_ms s_cpu
  read -r qumo_ms qumo_cpu s_ms s_cpu <<<"$hand"

  if [ -z "$s_cpu" ]; then
    echo "HTTPS handshakes:         failed: $hand"
    return
  fi
  echo "HTTPS handshakes ($version $cipher $group, $key_kind), 10 rounds of 50 in turns: qumo $qumo_ms ms, openssl s_server $s_ms ms (medians), ratio $(
    ratio "$qumo_ms" "$s_ms") (target: at most 1.3); server CPU $qumo_cpu ms and $s_cpu ms per handshake   (load $(load))"
}
