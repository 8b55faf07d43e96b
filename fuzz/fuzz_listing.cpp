// SPDX-License-Identifier: MIT
// The listing against the model of the entry list, with the fuzzer choosing
// the names, the size, the starting position and iniPropertyEOL's answers.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <direrizi/direrizi.h>
#include "entry_list_model.h"
#include "guarded_buffer.h"
#include "scripted_ini.h"

namespace {

// Either any int32, or one a small step from an edge that the fit rule's
// arithmetic meets.
int32_t pickInt(FuzzedDataProvider &in, int32_t near)
{
    const auto step = in.ConsumeIntegralInRange<int32_t>(-4096, 4096);
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeIntegral<int32_t>();
    case 1: return step >= 0 ? INT32_MIN + step : INT32_MAX + step;
    case 2: return static_cast<int32_t>(std::clamp<int64_t>(int64_t{near} + step, INT32_MIN, INT32_MAX));
    default: return step;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static GuardedBuffer buffer;
    FuzzedDataProvider in(data, size);
    const int32_t listSize = pickInt(in, 0);
    const int32_t start = pickInt(in, listSize - (listSize > INT32_MIN + 2 ? 2 : 0));

    IniFile ini;
    ini.presentAnswers.clear();
    for (int i = in.ConsumeIntegralInRange(1, 3); i > 0; --i) {
        const auto answer = in.ConsumeIntegral<int32_t>();
        ini.presentAnswers.push_back(answer == 1 ? 0 : answer);
    }
    while (in.remaining_bytes() > 0 && ini.names.size() < 64) {
        std::string name = in.ConsumeRandomLengthString(INI_NAME_MAX);
        std::replace(name.begin(), name.end(), '\0', '\x01');
        ini.names.push_back(std::move(name));
    }

    const ModelList model = modelList(ini.names, listSize, start);
    char *list = buffer.openFor(listSize, start, listBytesOf(ini.names));
    int32_t position = start;
    ini.watchedPosition = &position;
    const int32_t result = _direrizi_GetEntries(&ini, "s", list, listSize, &position);
    if (result != model.result || position != model.result ||
        ini.positionsAtNext != model.positions ||
        buffer.firstDifference(start, model.written) != -1 ||
        ini.count(IniCall::Property) != ini.names.size() || ini.nameBufferChanges != 0)
        std::abort();
    return 0;
}
