// SPDX-License-Identifier: MIT
// The INI layer on well-formed files built from the fuzz bytes, with blanks,
// comments, CRLF and a byte-order mark mixed in: each must open, and list
// exactly the names that went in, in order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "made_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FileMaker file(in, false);
    file.make();
    expectRoundTrip(file.text, file.sections);
    return 0;
}
