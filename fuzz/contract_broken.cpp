// SPDX-License-Identifier: MIT
// A rule of the API that the shared reading (tests/ini_reading.h) saw
// broken is a finding: the fuzzer keeps the input that aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ini_reading.h"

void contractBroken(const std::string &what)
{
    (void)std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}
