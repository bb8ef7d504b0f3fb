#!/bin/bash
# The launcher on a temporary C: with stand-in programs: it runs the program the start script names when
# that one exists, is executable and keeps running; the installed program when there is no usable name
# or the named one ends at once. It says which one it started, hands the options on, ends with the status
# of the program that ran, and passes a stop request on to it.
#   launcher_test.sh LAUNCHER
set -u
launcher="$1"
root=$(mktemp -d)
# A stand-in left running by a launcher that failed to stop it is ended here.
trap '[ -s "$root/waiting.pid" ] && kill "$(cat "$root/waiting.pid")" 2>/dev/null; rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL [$case]: $*" >&2
    failures=$((failures + 1))
}

export KVESTRA_QUICK_EXIT=0.5
export KVESTRA_PROGRAM="$root/installed"
cat >"$KVESTRA_PROGRAM" <<STANDIN
#!/bin/sh
echo "installed \$*" >>"$root/ran"
exit 0
STANDIN
chmod +x "$KVESTRA_PROGRAM"

# A program for C:\ZELKO: BEHAVIOUR is "runs" (1.5 s, then status 4), "quick" (status 3 at once) or
# "waits" (until it is stopped; notes the stop request).
updated() {
    local file="$1" behaviour="$2"
    mkdir -p "$(dirname "$file")"
    case "$behaviour" in
        runs) printf '#!/bin/sh\necho "updated $*" >>"%s"\nsleep 1.5\nexit 4\n' "$root/ran" >"$file" ;;
        quick) printf '#!/bin/sh\necho "updated $*" >>"%s"\nexit 3\n' "$root/ran" >"$file" ;;
        waits) printf '#!/bin/sh\necho $$ >"%s"\ntrap '\''echo stopped >>"%s"; exit 0'\'' TERM\necho "updated $*" >>"%s"\nwhile :; do sleep 0.1; done\n' \
            "$root/waiting.pid" "$root/ran" "$root/ran" >"$file" ;;
    esac
    chmod +x "$file"
}
script() { mkdir -p "$c/ZELKO" && printf '%s\r\nexit\r\n' "$1" >"$c/ZELKO/Start.bat"; }

# case | start script line (- for none) | program file | behaviour (- none, plain: not executable)
#      | expected runs | expected log part | expected status
cases=(
    "named runs|start C:\\ZELKO\\ZELKO_9.EXE|ZELKO/ZELKO_9.EXE|runs|updated --drives D --windowed|starting the updated program C/ZELKO/ZELKO_9.EXE|4"
    "named in other letter case|START c:\\zelko\\zelko_9.exe|ZELKO/ZELKO_9.EXE|runs|updated --drives D --windowed|starting the updated program C/ZELKO/ZELKO_9.EXE|4"
    "no start script|-|-|-|installed --drives D --windowed|starting the installed program INSTALLED (no start script C:\\ZELKO\\Start.bat)|0"
    "named program missing|start C:\\ZELKO\\ZELKO_8.EXE|ZELKO/ZELKO_9.EXE|runs|installed --drives D --windowed|C:\\ZELKO\\ZELKO_8.EXE named by the start script does not exist|0"
    "named program not executable|start C:\\ZELKO\\ZELKO_9.EXE|ZELKO/ZELKO_9.EXE|plain|installed --drives D --windowed|C:\\ZELKO\\ZELKO_9.EXE named by the start script is not an executable file|0"
    "named program ends at once|start C:\\ZELKO\\ZELKO_9.EXE|ZELKO/ZELKO_9.EXE|quick|updated --drives D --windowed;installed --drives D --windowed|the updated program ended at once (status 3); starting the installed program INSTALLED|0"
    "path out of C:|start C:\\ZELKO\\..\\..\\..\\installed|ZELKO/ZELKO_9.EXE|runs|installed --drives D --windowed|the start script names an unsafe path|0"
    "shell characters|start C:\\ZELKO\\ZELKO_9.EXE;touch \$HOME/x|ZELKO/ZELKO_9.EXE|runs|installed --drives D --windowed|the start script names no program on C:|0"
)
for row in "${cases[@]}"; do
    IFS='|' read -r case line file behaviour want_runs want_log want_status <<<"$row"
    drives="$root/drives"
    c="$drives/C"
    rm -rf "$drives" "$root/ran"
    mkdir -p "$c"
    [ "$line" != "-" ] && script "$line"
    if [ "$behaviour" = "plain" ]; then
        mkdir -p "$c/ZELKO" && echo 'not a program' >"$c/$file"
    elif [ "$behaviour" != "-" ]; then
        updated "$c/$file" "$behaviour"
    fi
    "$launcher" --drives "$drives" --windowed 2>"$root/log"
    status=$?
    runs=$(paste -sd ';' "$root/ran" 2>/dev/null)
    want_runs="${want_runs//D/$drives}"
    want_log="${want_log//INSTALLED/$KVESTRA_PROGRAM}"
    want_log="${want_log//C\//$c/}"
    [ "$runs" = "$want_runs" ] || fail "ran '$runs', expected '$want_runs'"
    grep -qF -- "$want_log" "$root/log" || fail "log lacks '$want_log': $(cat "$root/log")"
    [ "$(grep -c . "$root/log")" -le 1 ] || [ "$behaviour" = "quick" ] || fail "more than one log line: $(cat "$root/log")"
    grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\.[0-9]{3} kvestra-launch: ' "$root/log" || fail "no time stamp"
    [ "$status" = "$want_status" ] || fail "status $status, expected $want_status"
done

# A stop request (systemd sends TERM) reaches the updated program, and the launcher ends with it.
case="stop request"
rm -rf "$root/drives" "$root/ran"
c="$root/drives/C"
mkdir -p "$c"
script "start C:\\ZELKO\\ZELKO_9.EXE"
updated "$c/ZELKO/ZELKO_9.EXE" waits
"$launcher" --drives "$root/drives" 2>"$root/log" &
pid=$!
for _ in $(seq 50); do [ -s "$root/ran" ] && break; sleep 0.1; done
sleep 1  # past the quick-exit window: the launcher now waits for the program
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "the launcher still runs after TERM"
    kill -KILL "$pid"
fi
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "status $status after the stop, expected 0"
[ "$(paste -sd ';' "$root/ran")" = "updated --drives $root/drives;stopped" ] || fail "ran: $(cat "$root/ran")"

# A stop request within the first moments stops the updated program (it dies of it at once) and starts
# nothing else.
case="early stop request"
rm -f "$root/ran" "$root/waiting.pid"
printf '#!/bin/sh\necho $$ >"%s"\necho "updated $*" >>"%s"\nexec sleep 30\n' "$root/waiting.pid" "$root/ran" \
    >"$c/ZELKO/ZELKO_9.EXE"
KVESTRA_QUICK_EXIT=3 "$launcher" --drives "$root/drives" 2>"$root/log" &
pid=$!
for _ in $(seq 50); do [ -s "$root/ran" ] && break; sleep 0.1; done
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { fail "the launcher still runs after TERM"; kill -KILL "$pid"; }
wait "$pid"
[ "$(paste -sd ';' "$root/ran")" = "updated --drives $root/drives" ] || fail "ran: $(cat "$root/ran")"
grep -q "installed" "$root/log" && fail "the launcher went on to the installed program: $(cat "$root/log")"

# --version and --help name the launcher (the manual page is made from them).
case="version"
"$launcher" --version | grep -qE '^kvestra-launch [0-9]' || fail "no version"
"$launcher" --help | grep -q 'C:\\ZELKO\\Start.bat' || fail "help does not name the start script"

[ "$failures" -eq 0 ] && echo "launcher: all cases passed"
exit $((failures > 0))
