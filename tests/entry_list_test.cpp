// SPDX-License-Identifier: MIT
// The entry list that a listing lays down, case by case: what is written,
// where the list stops, and that every other byte is left as it was.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "case_name.h"
#include <direrizi/direrizi.h>
#include "entry_list_model.h"
#include "guarded_buffer.h"
#include "scripted_ini.h"

namespace {

using namespace std::string_literals;

// Runs the listing on a table of worked cases and checks the bytes, the result and the position it
// leaves. For each row the test opens a window in the shared guarded buffer, passes the address of
// index 0 to the listing and then compares the whole window with the bytes expected. The rows
// follow one rule: a name is taken whole when its length plus 2 fits between the position and the
// size, and is otherwise cut at size - 2. Where the position is negative or already past size - 2,
// nothing is written.
struct ListCase {
    const char *behaviour;
    std::vector<std::string> names;
    int32_t size;
    int32_t start;
    std::string written; // the bytes expected from `start` on
    int32_t result;
};

// Named by its behaviour; its raw bytes would show padding.
void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.behaviour;
}


// Has to stand above listCases, whose rows copy it: objects in one file are initialised in the
// order they are defined, so below the table it would be read before it exists.
const std::string longest(INI_NAME_MAX, 'n');

// Worked through for names ab and cdefghijk, size 10, start 3: ab and its NUL move the position to
// 6, the room left is 10 - 6 - 2 = 2, so cd is written and the result is 8. Expected bytes that
// hold a NUL need the s suffix, because a plain literal would end at the first NUL when made into
// a string.
const ListCase listCases[] = {
    // Whole names.
    {"names are packed, each with its NUL", {"abc", "defghi", "jkl"}, 64, 0,
     "abc\0defghi\0jkl\0"s, 15},
    {"the list starts at the caller's position", {"ab", "c"}, 64, 5, "ab\0c\0"s, 10},
    {"a section without entries writes nothing", {}, 64, 7, "", 7},
    {"a name that leaves one byte spare is taken whole", {"abcdefgh"}, 10, 0,
     "abcdefgh\0"s, 9},
    {"one byte name in three bytes", {"a"}, 3, 0, "a\0"s, 2},
    {"empty names take one byte each", {"", ""}, 8, 0, "\0\0"s, 2},
    {"names are bytes, copied unchanged", {"\xff\x01 A=b", "\xc3\xa9"}, 32, 0,
     "\xff\x01 A=b\0\xc3\xa9\0"s, 10},
    {"the longest name fits with one byte spare", {longest}, INI_NAME_MAX + 2, 0,
     longest + '\0', INI_NAME_MAX + 1},

    // The cut.
    {"a name without a spare byte is cut, with no NUL", {"abcdefghi"}, 10, 0,
     "abcdefgh", 8},
    {"a cut ends two bytes short of the size", {"ab", "cdefghijk"}, 10, 3,
     "ab\0cd"s, 8},
    {"after a cut, further names copy nothing", {"abcdefghi", "x", "yz"}, 10, 0,
     "abcdefgh", 8},
    {"an empty name still fits after a cut", {"abcdefghi", ""}, 10, 0,
     "abcdefgh\0"s, 9},
    {"a second empty name after a cut has no room", {"abcdefghi", "", "", "z"}, 10, 0,
     "abcdefgh\0"s, 9},
    {"two bytes leave no room for a one byte name", {"a"}, 2, 0, "", 0},
    {"the longest name cut by one byte", {longest}, INI_NAME_MAX + 1, 0,
     longest.substr(0, INI_NAME_MAX - 1), INI_NAME_MAX - 1},

    // No room at all: nothing is written and the position stays.
    {"after a whole name ending at size - 2, nothing fits", {"abcdefgh", "", "a"}, 10, 0,
     "abcdefgh\0"s, 9},
    {"a start at size - 1 writes nothing", {"", "a"}, 10, 9, "", 9},
    {"a start past the size writes nothing", {"a", ""}, 10, 20, "", 20},
    {"a negative start writes nothing", {"a", ""}, 10, -1, "", -1},
    {"the lowest start writes nothing", {"a", ""}, 10, INT32_MIN, "", INT32_MIN},
    {"a size of one holds nothing", {"", "a"}, 1, 0, "", 0},
    {"a size of zero holds nothing", {""}, 0, 0, "", 0},
    {"a negative size holds nothing", {"a", ""}, -5, 0, "", 0},
    {"the lowest size holds nothing", {"a", ""}, INT32_MIN, 0, "", 0},
    {"the lowest size with the highest start", {"a", ""}, INT32_MIN, INT32_MAX, "",
     INT32_MAX},

    // Sizes and positions where 32-bit sums of the fit rule would overflow.
    {"a cut just below the highest size", {"abcdefgh"}, INT32_MAX, INT32_MAX - 5, "abc",
     INT32_MAX - 2},
    {"a whole name just below the highest size", {"abc", ""}, INT32_MAX, INT32_MAX - 5,
     "abc\0"s, INT32_MAX - 1},
    {"the highest start in the highest size writes nothing", {"a", ""}, INT32_MAX,
     INT32_MAX, "", INT32_MAX},
    {"the longest name near the highest size", {longest}, INT32_MAX, INT32_MAX - 3, "n",
     INT32_MAX - 2},
};

// The buffer is static so that all rows share one reservation; opening a window sets it to the
// marker again, so no row sees the bytes of another.
class EntryList : public ::testing::TestWithParam<ListCase> {
protected:
    static GuardedBuffer buffer;
};

GuardedBuffer EntryList::buffer;

TEST_P(EntryList, WritesExactlyTheListAndReturnsItsEnd)
{
    const ListCase &c = GetParam();
    const int64_t listBytes = listBytesOf(c.names);
    // The address is that of index 0 and not of the start, so the listing has to add the position
    // itself. It may point at closed memory when the start is large.
    char *list = buffer.openFor(c.size, c.start, listBytes);

    IniFile ini(c.names);
    int32_t position = c.start;
    const int32_t result = _direrizi_GetEntries(&ini, "section", list, c.size, &position);

    // The end is reported twice, as the result and through the position, and both must agree even
    // where nothing was written.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(position, c.result);
    EXPECT_EQ(buffer.firstDifference(c.start, c.written), -1)
        << "window [" << buffer.windowBegin() << ", " << buffer.windowEnd() << ")";
    // Each name is fetched once, also when there is no room left: after a cut the walk goes on,
    // since a later empty name may still fit.
    EXPECT_EQ(ini.count(IniCall::Property), c.names.size());
    EXPECT_EQ(ini.nameBufferChanges, 0u);
}

INSTANTIATE_TEST_SUITE_P(FitRule, EntryList, ::testing::ValuesIn(listCases), ByBehaviour());

} // namespace
