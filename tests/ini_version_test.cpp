// SPDX-License-Identifier: MIT
// The version that the headers' macros and the library tell.
#include <gtest/gtest.h>

#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

namespace {

// Rebuilds the version string and number from the three numeric macros, then compares the string
// with the one the linked library returns, so headers and a library of different versions fail
// here.
TEST(Version, TheMacrosAndTheLibraryTellOneVersion)
{
    const std::string parts = std::to_string(DIRERIZI_VERSION_MAJOR) + "." +
                              std::to_string(DIRERIZI_VERSION_MINOR) + "." +
                              std::to_string(DIRERIZI_VERSION_PATCH);
    EXPECT_EQ(parts, DIRERIZI_VERSION_STRING);
    // Minor and patch take three decimal digits each: 1.2.3 would give 1002003.
    EXPECT_EQ(DIRERIZI_VERSION_NUMBER, DIRERIZI_VERSION_MAJOR * 1000000L +
                                           DIRERIZI_VERSION_MINOR * 1000L +
                                           DIRERIZI_VERSION_PATCH);
    EXPECT_STREQ(iniLibraryVersion(), DIRERIZI_VERSION_STRING);
}

} // namespace
