// SPDX-License-Identifier: MIT
// How the listing drives the INI library: which calls, in which order, with
// which arguments, and when the walk ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <direrizi/direrizi.h>
#include "scripted_ini.h"

namespace {

using Calls = std::vector<IniCall>;

// Keeps the kind of each logged call and drops its arguments, so that one comparison checks the
// whole order.
Calls callsOf(const IniFile &ini)
{
    // Sized up front because transform assigns to existing elements and never grows the vector.
    Calls calls(ini.log.size());
    std::transform(ini.log.begin(), ini.log.end(), calls.begin(),
                   [](const LoggedCall &c) { return c.call; });
    return calls;
}

TEST(CallProtocol, SeeksThenWalksEachEntryOnceInOrder)
{
    IniFile ini({"a", "bb"});
    const char section[] = "Files";
    char list[16];
    int32_t position = 0;
    _direrizi_GetEntries(&ini, section, list, sizeof list, &position);

    using C = IniCall;
    EXPECT_EQ(callsOf(ini), (Calls{C::ObjectSeek, C::PropertyFirst, C::PropertyEOL,
                                   C::Property, C::PropertyNext, C::PropertyEOL,
                                   C::Property, C::PropertyNext, C::PropertyEOL}));
    for (const LoggedCall &c : ini.log)
        EXPECT_EQ(c.handle, &ini);
    EXPECT_EQ(ini.log.front().text, section) << "the section name is passed on as given";
    EXPECT_STREQ(section, "Files");
}

TEST(CallProtocol, AnEmptySectionIsSeekFirstAndOneEndCheck)
{
    IniFile ini;
    char list[4];
    // A start other than 0 shows that a walk without entries returns the caller's position, not a
    // reset one.
    int32_t position = 2;
    EXPECT_EQ(_direrizi_GetEntries(&ini, "none", list, sizeof list, &position), 2);
    using C = IniCall;
    EXPECT_EQ(callsOf(ini), (Calls{C::ObjectSeek, C::PropertyFirst, C::PropertyEOL}));
}

TEST(CallProtocol, EveryEntryIsFetchedAfterTheBufferIsFull)
{
    IniFile ini({"abcdef", "gh", "ijk", "", "lmnop"});
    // With 4 bytes, abcdef is cut to 2 and the position stays at 2 through gh and ijk, which copy
    // nothing. The empty name still fits its NUL there, and lmnop finds position 3 past the room.
    char list[4];
    int32_t position = 0;
    _direrizi_GetEntries(&ini, "s", list, sizeof list, &position);

    EXPECT_EQ(ini.count(IniCall::Property), 5u);
    EXPECT_EQ(ini.count(IniCall::PropertyNext), 5u);
    EXPECT_EQ(ini.cursor, ini.names.size()) << "the cursor ends past the last entry";
}

TEST(CallProtocol, ThePositionIsUpToDateBeforeEachStep)
{
    IniFile ini({"abc", "", "defghij", "k"});
    int32_t position = 1;
    ini.watchedPosition = &position;
    // With 12 bytes, defghij starts at 6 and gets 12 - 6 - 2 = 4 of its 7 letters, without a NUL.
    char list[12];
    _direrizi_GetEntries(&ini, "s", list, sizeof list, &position);

    // abc\0 takes 1..4, the empty name 5, the cut piece 6..9, k no room.
    EXPECT_EQ(ini.positionsAtNext, (std::vector<int32_t>{5, 6, 10, 10}));
}

TEST(CallProtocol, TheNameBufferIsLeftAsEachFetchWroteIt)
{
    // Long, empty and short names, a cut and no room: every path between fetches.
    IniFile ini({"abcdefghij", "", "k", "lmnopqrstu", "vw", ""});
    // The first name and its NUL end at 11 and the empty one at 12, where the next three copy zero
    // bytes. The last empty name then takes byte 12.
    char list[14];
    int32_t position = 0;
    _direrizi_GetEntries(&ini, "s", list, sizeof list, &position);
    EXPECT_EQ(ini.count(IniCall::Property), 6u);
    EXPECT_EQ(ini.nameBufferChanges, 0u) << "the listing wrote to its name buffer";
}

class EndAnswer : public ::testing::TestWithParam<int32_t> {};

TEST_P(EndAnswer, OnlyExactlyOneEndsTheWalk)
{
    IniFile ini({"a", "b", "c"});
    ini.presentAnswers = {GetParam()};
    char list[16];
    int32_t position = 0;
    EXPECT_EQ(_direrizi_GetEntries(&ini, "s", list, sizeof list, &position), 6);
    // The length is given because a string built from the bare literal would stop at the first
    // NUL.
    EXPECT_EQ(std::string(list, 6), std::string("a\0b\0c\0", 6));
}

// 257 has 1 as its low byte, so a check of that byte alone would end the walk early.
INSTANTIATE_TEST_SUITE_P(NotOne, EndAnswer,
                         ::testing::Values(0, -1, 2, 255, 256, 257, INT32_MAX, INT32_MIN));

} // namespace
