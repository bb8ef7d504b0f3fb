#!/bin/sh
# `cmake --install` into a temporary root: the programs, the launcher, their manual pages and the service
# land in the usual places, and the installed program runs from there, also through the launcher.
#   install_test.sh BUILD_DIR PREFIX VERSION
set -u
build="$1"
prefix="$2"
version="$3"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
p="$root$prefix"

for f in bin/kvestra bin/kvestra-sim bin/kvestra-launch; do
    [ -f "$p/$f" ] && [ -x "$p/$f" ] || fail "$f is not an installed program"
done
for page in kvestra kvestra-sim kvestra-launch; do
    man="$p/share/man/man1/$page.1.gz"
    if [ ! -f "$man" ]; then
        fail "no manual page $page.1.gz"
        continue
    fi
    # A real page made from --help: its title, and an option the help text lists.
    gzip -dc "$man" | grep -qiE "^\.TH \"?$page\"? \"?1" || fail "$page.1 has no title line"
    case $page in
        kvestra) option='simulate' ;;
        kvestra-sim) option='listen' ;;
        kvestra-launch) option='KVESTRA_QUICK_EXIT' ;;
    esac
    gzip -dc "$man" | grep -q -- "$option" || fail "$page.1 does not describe $option"
done
unit="$p/lib/systemd/system/kvestra.service"
if [ -f "$unit" ]; then
    grep -qx "ExecStart=$prefix/bin/kvestra-launch" "$unit" || fail "the service does not start the installed launcher"
    # Every line of the unit means something to systemd (the check runs without a running systemd; it
    # still reports the launcher missing from the real root, which is expected here).
    if command -v systemd-analyze >/dev/null; then
        bad=$(systemd-analyze verify "$unit" 2>&1 | grep -E "Unknown|Failed to parse|Invalid|ignoring")
        [ -z "$bad" ] || fail "the service has lines systemd does not take: $bad"
    fi
else
    fail "no systemd service"
fi

# The installed programs run from the temporary root.
out=$("$p/bin/kvestra" --version) || fail "kvestra --version failed"
[ "$out" = "kvestra $version" ] || fail "kvestra --version said '$out'"
out=$("$p/bin/kvestra-sim" --version) || fail "kvestra-sim --version failed"
[ "$out" = "kvestra-sim $version" ] || fail "kvestra-sim --version said '$out'"
# Without a start script the launcher starts the program installed beside it.
out=$("$p/bin/kvestra-launch" --drives "$root/drives" --version 2>"$root/launch.log") || fail "launcher failed"
[ "$out" = "kvestra $version" ] || fail "the launcher did not run the installed kvestra: '$out'"
grep -q "starting the installed program $p/bin/kvestra " "$root/launch.log" || fail "launcher log: $(cat "$root/launch.log")"

[ "$failures" -eq 0 ] && echo "install into $root: all checks passed"
exit $((failures > 0))
