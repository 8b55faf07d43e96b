// SPDX-License-Identifier: MIT
// The INI layer on well-formed files built from the fuzz bytes, in the
// dialect they pick, with blanks, comments, CRLF, a byte-order mark and
// values (over several lines in the python dialect) mixed in: each must
// open, and list exactly the names that went in, in order, with exactly
// their values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "made_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Files made in the default or the python dialect, which git refuses.
    const uint32_t flags = flagsOf(static_cast<uint8_t>(in.ConsumeIntegral<uint8_t>() & ~INI_DIALECT_GIT));
    FileMaker file(in, false, flags);
    file.make();
    expectRoundTrip(file.text, file.sections, flags);
    return 0;
}
