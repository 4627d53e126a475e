#!/usr/bin/env bash
# bench/server/run-wrk.sh [BUILD_DIR] [SECONDS]: the content server and nginx
# serving the same files on loopback, measured with wrk in one run: small
# (1 KB) and large (1 MB) files, one request per connection (keep-alive
# off), then script requests in both languages, requests answered while 500
# idle connections are held, and the server's memory before and after.
# Installs wrk and nginx when they are missing (Debian packages).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-10}
server_bin=$build/bench/content_server_bench
[ -x "$server_bin" ] || { echo "build content_server_bench first" >&2; exit 1; }

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || missing+=(nginx)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -q "${missing[@]}" >/dev/null
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
server_pid=
nginx_pid=
holder_pid=
cleanup() {
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

files=$work/files
mkdir -p "$files"
python3 - "$files" <<'PY'
import os, random, sys
folder = sys.argv[1]
random.seed(7)
words = ["<div", "class=\"frame\"", "tour", "panorama", "viewer", "</div>", "menu", "button", "text"]
def text(n):
    out = []
    size = 0
    while size < n:
        w = random.choice(words)
        out.append(w)
        size += len(w) + 1
    return (" ".join(out))[:n]
open(os.path.join(folder, "index.htm"), "w").write(text(1024))
open(os.path.join(folder, "small.htm"), "w").write(text(1024))
open(os.path.join(folder, "large.bin"), "wb").write(random.randbytes(1 << 20))
script = "x" * 50000
open(os.path.join(folder, "calc.js"), "w").write(
    "// " + script + "\nfunction sum(s) { var t = 0; var p = s.split(','); "
    "for (var i = 0; i < p.length; ++i) t += Number(p[i]); return '' + t; }\n")
open(os.path.join(folder, "calc.vbs"), "w").write(
    "' " + script + "\r\nFunction Sum(s)\r\n  Dim p, i, t\r\n  p = Split(s, \",\")\r\n"
    "  For i = 0 To UBound(p)\r\n    t = t + CDbl(p(i))\r\n  Next\r\n  Sum = CStr(t)\r\nEnd Function\r\n")
PY

info=$work/server.info
"$server_bin" "$files" 1 "$info" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$info" ] && break; sleep 0.1; done
[ -s "$info" ] || { cat "$work/server.log"; exit 1; }
port=$(sed -n 1p "$info")
header=$(sed -n 2p "$info")

nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
user root;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 2048; }
http {
    access_log off;
    keepalive_timeout 0;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    types { text/html htm; application/octet-stream bin; }
    server {
        listen 127.0.0.1:$nginx_port;
        root $files;
    }
}
CONF
"$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
sleep 1

rss() { awk '/VmRSS/ {print $2 " kB"}' "/proc/$server_pid/status"; }
# Requests the content server answered, summed across runs (wrk runs in subshells).
counted=$work/served
echo 0 >"$counted"
# wrk URL [extra header...]: prints requests/s; counts the requests when the
# URL is the content server's.
run_wrk() {
    local url=$1; shift
    local args=(-t2 -c50 -d"${seconds}s" -H "Connection: close")
    for h in "$@"; do args+=(-H "$h"); done
    local out
    out=$(wrk "${args[@]}" "$url" 2>&1)
    local rate requests errors
    rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    requests=$(awk '/requests in/ {print $1}' <<<"$out")
    errors=$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr -s ' ' | tr '\n' ';' || true)
    if [[ $url == *":$port/"* ]]; then
        echo $(($(cat "$counted") + requests)) >"$counted"
    fi
    printf '%s %s\n' "$rate" "${errors:-}"
}

echo "content server rss at start: $(rss)"
printf '%-34s %14s %14s %8s\n' "one request per connection" "server req/s" "nginx req/s" "ratio"
for f in small.htm large.bin; do
    ours=$(run_wrk "http://127.0.0.1:$port/resource/$f" "$header")
    theirs=$(run_wrk "http://127.0.0.1:$nginx_port/$f")
    o=${ours%% *}; t=${theirs%% *}
    printf '%-34s %14s %14s %8s\n' "$f" "$o" "$t" "$(python3 -c "print(f'{$o/$t:.2f}')")"
    [ "$ours" != "$o " ] && [ -n "${ours#* }" ] && echo "  server: ${ours#* }"
    [ "$theirs" != "$t " ] && [ -n "${theirs#* }" ] && echo "  nginx: ${theirs#* }"
done

echo "content server rss after $(cat "$counted") requests: $(rss)"
for s in "calc.js?sum&1,2,3" "calc.vbs?Sum&1,2,3"; do
    r=$(run_wrk "http://127.0.0.1:$port/script/$s" "$header")
    printf '%-34s %14s   (50 KB script, fresh engine per request)\n' "script $s" "${r%% *}"
done

# 500 idle connections held open while wrk runs; the holder reports how
# many the server still held at the end.
python3 - "$port" "$seconds" >"$work/holder.out" 2>&1 <<'PY' &
import socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
held = []
for _ in range(500):
    s = socket.create_connection(("127.0.0.1", port))
    s.send(b"GET /resource/small.htm HTTP/1.1\r\n")
    held.append(s)
time.sleep(max(1.0, seconds - 1))
alive = 0
for s in held:
    s.setblocking(False)
    try:
        alive += 0 if s.recv(1) == b"" else 1
    except BlockingIOError:
        alive += 1
    except OSError:
        pass
print(f"{alive} of 500 held connections still open")
PY
holder_pid=$!
sleep 1
held=$(run_wrk "http://127.0.0.1:$port/resource/small.htm" "$header")
wait "$holder_pid" || true
holder_pid=
printf '%-34s %14s   (%s)\n' "small.htm, 500 idle held" "${held%% *}" "$(cat "$work/holder.out")"

echo "content server rss after $(cat "$counted") requests: $(rss)"
