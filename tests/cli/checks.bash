# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the scripts that test a command end to end share, sourced as
#   source checks.bash COMMAND...
# COMMAND is the program under test, or a command that runs it, such as
# valgrind's: it lands in the array tool, and under_memcheck says which.
# $work is a folder of the script's own, removed at its exit.
#
# check NAME STATUS STDOUT STDERR -- ARGS... runs the command on ARGS and
# compares its exit status, the exact bytes of stdout (as printf %b reads
# them; - for none to compare, as when OUT sends stdout elsewhere) and a
# text that stderr must hold ('' for an empty stderr; with WHOLE_LINE=1, a
# whole line of it; with WHOLE_ERR=1, all of it, as printf %b reads it).
# IN, if set, is the case's standard input; OUT, where
# stdout goes; WRAP, a command put before the tool's (split at blanks).
# NATIVE=1 marks a case that memcheck cannot run, skipped under it.
# result NAME WHY counts a case checked otherwise: WHY is empty when it
# passed. finish ends the script: it fails if a case failed or none ran,
# so that a script whose cases all went unseen cannot pass; with every case
# skipped under memcheck it exits 77, which ctest shows as skipped.
# Messages are compared in the C locale, where glibc's are not translated.
set -u
export LC_ALL=C
tool=("$@")
[ "${#tool[@]}" -gt 0 ] || { echo "usage: ${0##*/} COMMAND..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
under_memcheck=false
[ "${tool[0]##*/}" = valgrind ] && under_memcheck=true

passed=0 failed=0 skipped=0
check() { # check NAME STATUS STDOUT STDERR -- ARGS...
    local name=$1 want_status=$2 want_out=$3 want_err=$4
    shift 5
    if [ -n "${NATIVE:-}" ] && $under_memcheck; then
        echo "skip $name: not under memcheck"
        skipped=$((skipped + 1))
        return
    fi
    # shellcheck disable=SC2086 # WRAP is a command line, split on purpose
    ${WRAP:-} "${tool[@]}" "$@" >"${OUT:-$work/out}" 2>"$work/err" <"${IN:-/dev/null}"
    local status=$? why=""
    [ "$status" -eq "$want_status" ] || why="exit status $status, not $want_status"
    if [ "$want_out" != - ]; then
        printf '%b' "$want_out" >"$work/want"
        cmp -s "$work/out" "$work/want" || why="$why; stdout differs: $(od -c "$work/out" | head -5)"
    fi
    if [ -n "${WHOLE_ERR:-}" ]; then
        printf '%b' "$want_err" >"$work/want_err"
        cmp -s "$work/err" "$work/want_err" || why="$why; stderr: $(cat "$work/err")"
    elif [ -z "$want_err" ]; then
        [ -s "$work/err" ] && why="$why; unexpected stderr: $(cat "$work/err")"
    else
        grep -qF${WHOLE_LINE:+x} -- "$want_err" "$work/err" || why="$why; stderr lacks '$want_err': $(cat "$work/err")"
    fi
    result "$name" "$why"
}
result() { # result NAME WHY: WHY is empty when the case passed
    if [ -z "$2" ]; then
        passed=$((passed + 1))
        echo "ok   $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1: ${2#; }"
    fi
}
finish() {
    echo "$passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ] || exit 1
    [ "$passed" -gt 0 ] || { [ "$skipped" -gt 0 ] && exit 77; } || exit 1
}
