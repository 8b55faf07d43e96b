// SPDX-License-Identifier: MIT
// The cost of CRLF line ends, against the same file with LF: a stretch of
// text that holds a CR is read line by line, and each of its lines must
// cost about what an LF line costs, not a search of the stretch anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

double secondsToOpen(const std::string &text)
{
    const auto start = std::chrono::steady_clock::now();
    IniHandle ini = nullptr;
    const IniStatus status = iniFileOpenText(text.data(), text.size(), "t.ini", &ini, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, INI_OK);
    iniFileClose(ini);
    return seconds;
}

// Short lines, where a search per line shows most. The two texts are
// opened in turns, and each takes its best time, so that a load on the
// machine weighs on both alike.
TEST(LineEnds, CrlfOpensAsFastAsLfNearly)
{
    std::string lf;
    std::string crlf;
    for (int s = 0; lf.size() < 4 << 20; ++s) {
        const std::string section = "[s" + std::to_string(s) + "]";
        lf += section + "\n";
        crlf += section + "\r\n";
        for (int e = 0; e < 20; ++e) {
            const std::string entry = "k" + std::to_string(e) + "=v";
            lf += entry + "\n";
            crlf += entry + "\r\n";
        }
    }
    double lfBest = 1e9;
    double crlfBest = 1e9;
    for (int round = 0; round < 7; ++round) {
        lfBest = std::min(lfBest, secondsToOpen(lf));
        crlfBest = std::min(crlfBest, secondsToOpen(crlf));
    }
    std::printf("[ opening  ] LF %.4f s, CRLF %.4f s: %.2f times\n", lfBest, crlfBest,
                crlfBest / lfBest);
    EXPECT_LT(crlfBest, 2 * lfBest) << "CRLF " << crlfBest << " s against LF " << lfBest << " s";
}

} // namespace
