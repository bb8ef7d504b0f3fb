#!/bin/bash
# The launcher's reading of the start script over many hostile first lines: the valid line with shell
# characters, path steps out of C:, blanks, control characters, drive letters, slashes and long names put
# in at random places. Whatever the line, the launcher starts the installed program or a program file that
# lies in C:, never runs a word of the line as a command, and never anything outside C:.
#   launcher_lines_test.sh LAUNCHER [LINES] [SEED]
set -u
launcher=$(readlink -f -- "$1")
count="${2:-200}"
seed="${3:-17}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

export KVESTRA_QUICK_EXIT=0.05
export KVESTRA_PROGRAM="$root/installed"
printf '#!/bin/sh\necho installed >>"%s"\n' "$root/ran" >"$KVESTRA_PROGRAM"
drives="$root/drives"
c="$drives/C"
mkdir -p "$c/ZELKO/SUB"
for p in "$c/ZELKO/ZELKO_9.EXE" "$c/ZELKO/SUB/Z.EXE" "$c/ZELKO.EXE"; do
    printf '#!/bin/sh\necho "updated %s" >>"%s"\n' "$p" "$root/ran" >"$p"
done
# A program outside C: that a line may try to reach.
printf '#!/bin/sh\necho outside >>"%s"\n' "$root/ran" >"$root/outside.exe"
chmod +x "$KVESTRA_PROGRAM" "$c/ZELKO/ZELKO_9.EXE" "$c/ZELKO/SUB/Z.EXE" "$c/ZELKO.EXE" "$root/outside.exe"

# The lines, drawn from pieces (reproducible by SEED).
python3 - "$count" "$seed" "$root" >"$root/lines" <<'EOF'
import random, sys
count, seed, root = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(seed)
valid = ["start C:\\ZELKO\\ZELKO_9.EXE", "START c:\\zelko\\sub\\z.exe", "start C:\\ZELKO.EXE"]
pieces = [";", "|", "&", "&&", "$(", ")", "`", "'", '"', "<", ">", "*", "?", "~", " ", "\t", "\\", "/", "..",
          "..\\", "\\..\\", ".\\", "C:", "D:\\", "\r", "\x01", "\x7f", "\xc3\xa9", "%PATH%", "${HOME}", "\\\\",
          "touch " + root + "/pwned", root + "/outside.exe", "..\\..\\..\\outside.exe", "start", "x" * 300,
          "\\ZELKO", "ZELKO_9.EXE", "-", "--help", "\n"]
for _ in range(count):
    line = random.choice(valid)
    for _ in range(random.randint(1, 4)):
        at = random.randint(0, len(line))
        if random.random() < 0.2 and len(line) > 1:
            cut = random.randint(at, min(len(line), at + 5))
            line = line[:at] + line[cut:]
        else:
            line = line[:at] + random.choice(pieces) + line[at:]
    # One line a record: its bytes as hex, so that every byte reaches the start script as drawn.
    print(line.encode("utf-8", "surrogateescape").hex())
EOF

n=0
updated=0
while read -r hex; do
    n=$((n + 1))
    rm -f "$root/ran" "$root/pwned"
    printf '%s\r\nexit\r\n' "$(echo "$hex" | xxd -r -p | tr -d '\000')" >"$c/ZELKO/Start.bat"
    (cd "$root" && "$launcher" --drives "$drives" 2>"$root/log")
    status=$?
    line=$(head -c 200 "$c/ZELKO/Start.bat" | head -n 1 | cat -v)
    if [ -e "$root/pwned" ] || grep -q outside "$root/ran" 2>/dev/null; then
        echo "FAIL [$n]: the line reached past the launcher's rules: $line" >&2
        failures=$((failures + 1))
    fi
    if ! grep -q . "$root/ran" 2>/dev/null || grep -qv -e '^installed$' -e "^updated $c/" "$root/ran"; then
        echo "FAIL [$n]: ran '$(paste -sd ';' "$root/ran" 2>/dev/null)' for: $line" >&2
        failures=$((failures + 1))
    fi
    grep -q '^updated' "$root/ran" 2>/dev/null && updated=$((updated + 1))
    [ "$status" = 0 ] || { echo "FAIL [$n]: status $status for: $line" >&2; failures=$((failures + 1)); }
done <"$root/lines"

echo "launcher lines: $n lines ($updated started a program in C:), $failures failures"
exit $((failures > 0))
