// SPDX-License-Identifier: MIT
// The cost of CRLF line ends, against the same text with LF: a stretch of
// text that holds a CR is read line by line, and each of its lines must
// cost about what an LF line costs, not a search of the stretch anew. A
// time ratio, so measured here rather than among the tests, where a busy
// machine could fail it with no fault.
//
//   line_ends     the report; exits 1 when the target is missed
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <direrizi/ini_file.h>

namespace {

// The most a CRLF text may cost against its LF twin.
constexpr double kCrlfOverLf = 2.0;

// A negative time for a text that does not open.
double secondsToOpen(const std::string &text)
{
    const auto start = std::chrono::steady_clock::now();
    IniHandle ini = nullptr;
    const IniStatus status = iniFileOpenText(text.data(), text.size(), "t.ini", &ini, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    iniFileClose(ini);
    return status == INI_OK ? seconds : -1;
}

} // namespace

int main()
{
    // Short lines, where a search per line shows most.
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
    // In turns, each the best of its runs, so that a load on the machine
    // weighs on both alike.
    constexpr int kRounds = 15;
    double lfBest = 1e9;
    double crlfBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double lfSeconds = secondsToOpen(lf);
        const double crlfSeconds = secondsToOpen(crlf);
        if (lfSeconds < 0 || crlfSeconds < 0) {
            std::printf("the texts did not open\n");
            return 1;
        }
        lfBest = std::min(lfBest, lfSeconds);
        crlfBest = std::min(crlfBest, crlfSeconds);
    }
    const double ratio = crlfBest / lfBest;
    std::printf("Line ends: %.1f MiB of short lines opened as text, LF and CRLF in turns, best "
                "of %d\n\nLF %.4f s, CRLF %.4f s: CRLF %.2fx the time of LF (target at most "
                "%.1fx): %s\n",
                static_cast<double>(lf.size()) / (1 << 20), kRounds, lfBest, crlfBest, ratio,
                kCrlfOverLf, ratio <= kCrlfOverLf ? "met" : "MISSED");
    return ratio <= kCrlfOverLf ? 0 : 1;
}
