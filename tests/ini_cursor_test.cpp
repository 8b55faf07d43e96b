// SPDX-License-Identifier: MIT
// The walks over a section's entries and over the sections, where they end,
// what a seek does to them, and the measure of a section that the listing
// sizes its list by.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "case_name.h"
#include "ini_test_support.h"
#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

// The two walks a handle offers: over the current section's entries, and
// over the file's sections.
struct Walk {
    // Becomes the suffix of the generated test names through ByBehaviour, so two rows must not
    // share a text.
    const char *behaviour;
    int32_t (*first)(IniHandle) noexcept;
    int32_t (*eol)(IniHandle) noexcept;
    int32_t (*item)(IniHandle, char *) noexcept;
    int32_t (*next)(IniHandle) noexcept;
    // The first item's name in the file of the end test. It must be one byte long, because that
    // test expects the byte at index 2 to be untouched.
    const char *firstName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Walk's namespace. Without
// it a failing case would print the struct's raw bytes.
void PrintTo(const Walk &w, std::ostream *out)
{
    *out << w.behaviour;
}

const Walk walks[] = {
    {"entries", iniPropertyFirst, iniPropertyEOL, iniProperty, iniPropertyNext, "x"},
    {"sections", iniObjectFirst, iniObjectEOL, iniObject, iniObjectNext, "a"},
};

class Cursor : public ::testing::TestWithParam<Walk> {};

TEST_P(Cursor, EndIsExactlyOnePastTheLastAndStaysThere)
{
    const Walk &w = GetParam();
    Opened file("[a]\nx=1\ny=2\n[b]\n"); // two entries in a, two sections
    ASSERT_EQ(file.status, INI_OK);
    char name[INI_NAME_MAX + 1];
    // Fills the buffer with a byte that no name here holds, so that a write past the NUL shows.
    std::memset(name, '#', sizeof name);
    // Only the entry walk depends on this seek; the section walk starts from the file's first
    // section either way.
    EXPECT_EQ(iniObjectSeek(file.ini, "a"), 1);
    EXPECT_EQ(w.first(file.ini), 1);
    EXPECT_EQ(w.eol(file.ini), 0);
    EXPECT_EQ(w.item(file.ini, name), 1);
    EXPECT_STREQ(name, w.firstName);
    EXPECT_EQ(name[2], '#') << "nothing is written past the name's NUL";
    EXPECT_EQ(w.next(file.ini), 1);
    EXPECT_EQ(w.eol(file.ini), 0);
    EXPECT_EQ(w.next(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
    // A second step past the end must neither wrap round to the first item nor move the end.
    EXPECT_EQ(w.next(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
    EXPECT_EQ(w.item(file.ini, name), 0);
    EXPECT_STREQ(name, "") << "past the end the name is empty";
}

// A walk over nothing ends at once: a file of no section has no section to
// walk, and no current section, so no entry either.
TEST_P(Cursor, AWalkOverNothingEndsAtOnce)
{
    const Walk &w = GetParam();
    Opened file("; a comment alone\n");
    ASSERT_EQ(file.status, INI_OK);
    // Starts as a non-empty string, so the empty name expected below must have been written by the
    // call.
    char name[INI_NAME_MAX + 1] = "#";
    EXPECT_EQ(iniObjectSeek(file.ini, ""), 0);
    EXPECT_EQ(w.first(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
    EXPECT_EQ(w.item(file.ini, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(w.next(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
}

INSTANTIATE_TEST_SUITE_P(Walks, Cursor, ::testing::ValuesIn(walks), ByBehaviour());

TEST(CursorAfterSeek, ASeekThatFindsNothingEndsAtOnce)
{
    Opened file("[s]\na=1\n");
    ASSERT_EQ(file.status, INI_OK);
    // Puts the cursor on a real entry first, so that the failed seek has a current section and a
    // position to clear.
    iniObjectSeek(file.ini, "s");
    iniPropertyFirst(file.ini);
    EXPECT_EQ(iniObjectSeek(file.ini, "missing"), 0);
    EXPECT_EQ(iniPropertyFirst(file.ini), 0);
    EXPECT_EQ(iniPropertyEOL(file.ini), 1);
}

TEST(CursorAfterSeek, TheSectionWalkDoesNotMoveTheCurrentSection)
{
    Opened file("[a]\nx=1\ny=2\n[b]\nz=3\n");
    ASSERT_EQ(file.status, INI_OK);
    char list[64];
    std::string all;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(file.ini); iniObjectEOL(file.ini) != 1; iniObjectNext(file.ini)) {
        iniObject(file.ini, name);
        int32_t position = 0;
        // The listing seeks the named section and runs the entry cursor to its end, all while the
        // section walk is under way. Were the two positions shared, the loop would skip or repeat
        // sections.
        _direrizi_GetEntries(file.ini, name, list, sizeof list, &position);
        all += std::string(name) + ":" + std::string(list, static_cast<std::size_t>(position));
    }
    // The s suffix keeps the embedded NULs in the expected string; a plain literal would end at
    // the first one.
    EXPECT_EQ(all, "a:x\0y\0b:z\0"s);
}

TEST(Measure, CountsEachNameWithItsNul)
{
    Opened file("[s]\nab=1\n=2\nabc=3\n[empty]\n[s]\nd=4\n");
    ASSERT_EQ(file.status, INI_OK);
    // The names are ab, the empty name, abc and d: the entries under the second [s] header count
    // towards the same section, giving 10.
    EXPECT_EQ(iniObjectMeasure(file.ini, "s"), 3 + 1 + 4 + 2);
    EXPECT_EQ(iniObjectMeasure(file.ini, "empty"), 0);
    EXPECT_EQ(iniObjectMeasure(file.ini, "missing"), 0);
    EXPECT_EQ(iniObjectMeasure(file.ini, "S"), 0) << "matched with its case, as a seek is";
}

TEST(Measure, MovesNeitherTheCurrentSectionNorACursor)
{
    Opened file("[a]\nx=1\ny=2\n[b]\nz=3\n");
    ASSERT_EQ(file.status, INI_OK);
    char name[INI_NAME_MAX + 1];
    // Leaves the entry cursor on y and the section cursor on b, both second items, so a measure
    // that reset either would show x or a below.
    iniObjectSeek(file.ini, "a");
    iniPropertyFirst(file.ini);
    iniPropertyNext(file.ini);
    iniObjectFirst(file.ini);
    iniObjectNext(file.ini);
    EXPECT_EQ(iniObjectMeasure(file.ini, "b"), 2);
    iniProperty(file.ini, name);
    EXPECT_STREQ(name, "y");
    iniObject(file.ini, name);
    EXPECT_STREQ(name, "b");
}

TEST(Measure, AListFromAnyStartFitsInStartPlusMeasurePlusOne)
{
    Opened file("[s]\nsetup.exe=1\n=2\nreadme=3\n");
    ASSERT_EQ(file.status, INI_OK);
    const auto needed = static_cast<int32_t>(iniObjectMeasure(file.ini, "s"));
    for (const int32_t start : {0, 1, 7}) {
        // The names take 10 + 1 + 7 = 18 bytes. From start 7 the size is 26, and the last name, at
        // position 18, just fits since 18 + 6 + 2 = 26, ending at 25.
        std::vector<char> list(static_cast<std::size_t>(start + needed + 1));
        int32_t position = start;
        EXPECT_EQ(_direrizi_GetEntries(file.ini, "s", list.data(), start + needed + 1, &position),
                  start + needed);
        // The call before advanced the position, so it is set back. With size 25 only five bytes
        // of the last name are copied, and the list stops at 23.
        position = start;
        EXPECT_LT(_direrizi_GetEntries(file.ini, "s", list.data(), start + needed, &position),
                  start + needed)
            << "one byte less cuts the list";
    }
}

} // namespace
