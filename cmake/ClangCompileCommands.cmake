# SPDX-License-Identifier: MIT
# cmake -DFROM=compile_commands.json -DTO=out.json -P ClangCompileCommands.cmake
# Copies compile commands without the GCC-only options clang rejects.
file(READ ${FROM} commands)
string(REPLACE " -maccumulate-outgoing-args" "" commands "${commands}")
file(WRITE ${TO} "${commands}")
