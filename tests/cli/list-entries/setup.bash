# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# list-entries end to end, a script for each group of cases, so that ctest
# runs them side by side: each as GROUP COMMAND..., COMMAND the path of
# list-entries or a command that runs it, such as valgrind's. This file,
# sourced by each, gives what they share: checks.bash and the fixtures.
# shellcheck source-path=SCRIPTDIR source=../checks.bash
source "$(dirname "${BASH_SOURCE[0]}")/../checks.bash" "$@"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

printf '[files]\nsetup.exe = 1\nreadme.txt = 2\n= blank\n[empty]\n[long]\nabcdefghi = 1\nx = 2\n[cut then empty]\nabcdefghi = 1\n= 2\n' >"$work/app.ini"
printf '[s]\nk = 1\njunk\n' >"$work/bad.ini"
printf 'top = 1\n[a]\nk = 1\n' >"$work/headless.ini"
printf '[Setup]\nk = 1\n[SETUP]\nm = 2\n[set up]\n[\xc3\x89tape]\n' >"$work/cases.ini"
# shellcheck disable=SC2034 # for the groups that read it; not every one does
ini=$work/app.ini
# How messages show a name: as ls shows it, which is the reference here.
quoted() { ls -d --quoting-style=shell-escape-always -- "$1"; }

# shellcheck disable=SC2034 # for the groups that read it; not every one does
cut_note="the list was cut"
# The INI layer's limit, from its one source.
# shellcheck disable=SC2034 # for the groups that tell it
size_max=$(sed -n 's/^#define INI_SIZE_MAX ((size_t)\([0-9]*\)).*/\1/p' \
    "$source_dir/ini/include/direrizi/ini_file.h")
