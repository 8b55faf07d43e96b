// SPDX-License-Identifier: MIT
// The form of a fault's message at every room it may be given: the layer
// gives it 512 bytes, the command and the tests all it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "report.h"

using direrizi::locate;
using direrizi::located;

TEST(Report, TheFormNamesTheLineOnlyWhenThereIsOne)
{
    EXPECT_EQ(located("a.ini", 3, "bad"), "a.ini:3: bad");
    EXPECT_EQ(located("a.ini", 0, "too long"), "a.ini: too long") << "no :0: for no line";
    EXPECT_EQ(located("a.ini", 2147483647, "r"), "a.ini:2147483647: r");
    const std::string path(3000, 'p');
    EXPECT_EQ(located(path, 1, "r"), path + ":1: r") << "whole, however long";
}

// FILE gives way from its start, behind as much of "..." as fits; the
// line and the reason go only when nothing of FILE is left.
TEST(Report, AFormThatDoesNotFitCutsTheFileFirst)
{
    const struct {
        std::size_t size; // with the NUL
        const char *kept;
    } cases[] = {
        {16, "dir/a.ini:7: r"}, {15, "dir/a.ini:7: r"}, {14, "...a.ini:7: r"},
        {9, "...:7: r"},        {8, "..:7: r"},          {7, ".:7: r"},
        {6, ":7: r"},           {4, ":7:"},              {1, ""},
    };
    for (const auto &c : cases) {
        char out[32];
        std::fill(std::begin(out), std::end(out), '#');
        EXPECT_EQ(locate(out, c.size, "dir/a.ini", 7, "r"), 14u) << c.size;
        EXPECT_STREQ(out, c.kept) << c.size << " bytes";
    }
    char untouched = '#';
    EXPECT_EQ(locate(&untouched, 0, "dir/a.ini", 7, "r"), 14u);
    EXPECT_EQ(untouched, '#') << "no room, no write";
}
