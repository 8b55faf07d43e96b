// SPDX-License-Identifier: MIT
// The listing against the model of the entry list, over random sections,
// sizes and positions from the ordinary to every int32 edge.
//
// ENTRY_LIST_SEED picks the run (a failing case prints its seed) and
// ENTRY_LIST_CASES the number of cases.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <direrizi/direrizi.h>
#include "entry_list_model.h"
#include "guarded_buffer.h"
#include "scripted_ini.h"

namespace {

// Draws random names, sizes and starts from one seeded generator, runs the listing on them and
// compares the outcome with modelList. The environment gives the seed and the number of cases,
// CaseMaker draws the inputs, and the test hands the same inputs to the model, to the guarded
// buffer and to the scripted INI. The draws share one generator, so a seed repeats a case only
// while they keep their order; the size also has to come before the start, which is drawn around
// it. The run ends at the first mismatch.
uint64_t setting(const char *name, uint64_t fallback)
{
    const char *value = std::getenv(name);
    // An empty variable counts as unset. Base 0 lets a number be given in hexadecimal with 0x as
    // well.
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 0) : fallback;
}

class CaseMaker {
public:
    explicit CaseMaker(uint64_t seed) : random_(seed) {}

    std::vector<std::string> names()
    {
        std::vector<std::string> result(static_cast<std::size_t>(pick(0, 6)));
        for (std::string &name : result) {
            // About one name in eight may reach INI_NAME_MAX bytes; the others have at most 12, so
            // small sizes also see several names in a row.
            const int64_t length = oneIn(8) ? pick(0, INI_NAME_MAX) : pick(0, 12);
            // Bytes start at 1, since a NUL inside would end the name early wherever it is read as
            // a C string.
            for (int64_t i = 0; i < length; ++i)
                name += static_cast<char>(pick(1, 255));
        }
        return result;
    }

    // Each case is a band of sizes: around zero, small, up to 4096, both ends of int32, and
    // negative. pick returns int64_t, so the sums with INT32_MAX and INT32_MIN are made in 64 bits
    // and stay in range for the cast.
    int32_t size()
    {
        switch (pick(0, 6)) {
        case 0: return static_cast<int32_t>(pick(-2, 2));
        case 1: return static_cast<int32_t>(pick(2, 64));
        case 2: return static_cast<int32_t>(pick(64, 4096));
        case 3: return static_cast<int32_t>(INT32_MAX - pick(0, 2048));
        case 4: return static_cast<int32_t>(INT32_MIN + pick(0, 2048));
        case 5: return static_cast<int32_t>(pick(-4096, -3));
        default: return static_cast<int32_t>(pick(INT32_MIN, INT32_MAX));
        }
    }

    int32_t start(int32_t size)
    {
        // A size of 10 gives -8 to 12 here. The sum can pass either end of int32 when the size is
        // near it, which is why it is 64-bit and case 2 clamps it.
        const int64_t near = int64_t{size} - 2 + pick(-16, 4); // at, below and past size - 2
        switch (pick(0, 6)) {
        case 0: return 0;
        // A negative size would make the upper bound lower than 0, and pick needs lo <= hi.
        case 1: return static_cast<int32_t>(pick(0, std::max<int64_t>(size, 0)));
        case 2: return static_cast<int32_t>(std::clamp<int64_t>(near, INT32_MIN, INT32_MAX));
        case 3: return static_cast<int32_t>(pick(-8, -1));
        case 4: return oneIn(2) ? INT32_MIN : INT32_MAX;
        case 5: return static_cast<int32_t>(pick(INT32_MAX - 8, INT32_MAX));
        default: return static_cast<int32_t>(pick(INT32_MIN, INT32_MAX));
        }
    }

    // One to three answers, about half of them 0 and the rest from the whole int32 range except 1,
    // which is turned into 2.
    std::vector<int32_t> presentAnswers()
    {
        std::vector<int32_t> answers(static_cast<std::size_t>(pick(1, 3)));
        for (int32_t &a : answers) {
            const int64_t v = oneIn(2) ? 0 : pick(INT32_MIN, INT32_MAX);
            a = static_cast<int32_t>(v == 1 ? 2 : v);
        }
        return answers;
    }

private:
    std::mt19937_64 random_;

    int64_t pick(int64_t lo, int64_t hi)
    {
        // Both ends can be drawn. The distribution is made anew for each draw, so the only state
        // carried from one draw to the next is random_.
        return std::uniform_int_distribution<int64_t>(lo, hi)(random_);
    }
    bool oneIn(int64_t n) { return pick(1, n) == 1; }
};

std::string describe(const std::vector<std::string> &names, int32_t size, int32_t start)
{
    std::ostringstream out;
    out << "size " << size << ", start " << start << ", name lengths";
    for (const std::string &name : names)
        out << ' ' << name.size();
    return out.str();
}

TEST(EntryListProperty, MatchesTheModelOnRandomCases)
{
    const uint64_t seed = setting("ENTRY_LIST_SEED", std::random_device{}());
    const uint64_t cases = setting("ENTRY_LIST_CASES", 100000);
    std::printf("ENTRY_LIST_SEED=%llu ENTRY_LIST_CASES=%llu\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(cases));

    // Static, so the address range is reserved once and each case only opens a new window in it.
    static GuardedBuffer buffer;
    CaseMaker make(seed);
    uint64_t run = 0;
    for (; run < cases; ++run) {
        IniFile ini(make.names());
        const int32_t size = make.size();
        const int32_t start = make.start(size);
        ini.presentAnswers = make.presentAnswers();
        const ModelList model = modelList(ini.names, size, start);

        const int64_t listBytes = listBytesOf(ini.names);
        char *list = buffer.openFor(size, start, listBytes);
        int32_t position = start;
        // Set before the call, and to the very variable the listing updates, so that
        // positionsAtNext can be held against the model's position after each entry.
        ini.watchedPosition = &position;
        const int32_t result = _direrizi_GetEntries(&ini, "s", list, size, &position);

        // The difference is sought over the whole window, so a byte written before the start or
        // after the list fails the case just as a wrong byte in the list does.
        const bool same = result == model.result && position == model.result &&
                          ini.positionsAtNext == model.positions &&
                          buffer.firstDifference(start, model.written) == -1 &&
                          ini.count(IniCall::Property) == ini.names.size() &&
                          ini.nameBufferChanges == 0;
        if (!same) {
            ADD_FAILURE() << "case " << run << " of ENTRY_LIST_SEED=" << seed << ": "
                          << describe(ini.names, size, start) << ": result " << result
                          << ", model " << model.result << ", first wrong byte at "
                          << buffer.firstDifference(start, model.written)
                          << ", name buffer changed at " << ini.nameBufferChanges << " fetches";
            // Leaving here skips ++run, so the count printed at the end is that of the cases that
            // matched before this one.
            break;
        }
    }
    std::printf("%llu cases matched the model\n", static_cast<unsigned long long>(run));
}

} // namespace
