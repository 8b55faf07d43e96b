# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the checkers' own tests share, sourced: each case runs a checker on
# a fixture made to pass it or to hold one planted fault, and the checker
# must pass the one and fail the other, saying why. A check that cannot
# fail is a defect, and so is one that fails for a reason other than the
# fault: a case that wants a failure names a text the checker's output must
# hold.
#
# verdict NAME pass|fail|skip TEXT -- COMMAND... runs COMMAND, stdout and
# stderr together: pass wants exit status 0, fail one other than 0 and 77
# (77 is a skip, which catches nothing), skip 77; and the output must hold
# TEXT ('' for any). finish ends the script: it fails if a case failed or
# none ran. $work is a folder of the script's own, removed at its exit.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
verdict() { # verdict NAME pass|fail|skip TEXT -- COMMAND...
    local name=$1 want=$2 text=$3 status why=""
    shift 4
    "$@" >"$work/verdict.out" 2>&1 </dev/null
    status=$?
    case $want in
        pass) [ "$status" -eq 0 ] || why="exit status $status, not 0" ;;
        fail) { [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; } ||
                  why="exit status $status: the checker let the fault through" ;;
        skip) [ "$status" -eq 77 ] || why="exit status $status, not 77 (skipped)" ;;
    esac
    if [ -n "$text" ] && ! grep -qF -- "$text" "$work/verdict.out"; then
        why="${why:+$why; }its output lacks '$text'"
    fi
    result "$name" "$why"
}
# Counted here, not with cli/checks.bash's result, which checks-test holds
# to its rules through these: a slip there must not hide itself.
result() { # result NAME WHY: WHY is empty when the case passed
    if [ -z "$2" ]; then
        passed=$((passed + 1))
        echo "ok   $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1: $2"
        [ -s "$work/verdict.out" ] && sed 's/^/     | /' "$work/verdict.out" | head -20
    fi
    : >"$work/verdict.out"
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
