# SPDX-License-Identifier: MIT
# amd64 Linux (ELF64, System V x86-64 ABI) with the host's GCC, as Debian's
# amd64 gcc and g++ are: no system name is set, so that CMake builds as for
# its own host, and on an amd64 host this is a native build. -m64 names the
# architecture, so that a compiler in another mode is not taken for it.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m64)
set(CMAKE_CXX_FLAGS_INIT -m64)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m64)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m64)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m64)
