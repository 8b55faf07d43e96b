// SPDX-License-Identifier: MIT
// The listing's cost per entry against the floor of the INI interface, in
// time and, under callgrind, in instructions; its heap use and stack frame.
//
//   bench                          the whole report
//   bench --once N LENGTH MODE I   one call of listing I, for callgrind to count
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <direrizi/direrizi.h>
#include "fast_ini.h"
#include "floor_walk.h"
#include "heap_counter.h"

namespace {

using Listing = int32_t (*)(IniHandle, const char *, char *, int32_t, int32_t *);

// The symbol goes to callgrind's --toggle-collect, which matches by name, so it has to be the name
// the listing carries in the binary; a mismatch would leave nothing counted.
struct Impl {
    const char *symbol;
    Listing list;
};

// The module first, then the floor, as the table's columns.
const Impl impls[] = {{"_direrizi_GetEntries", _direrizi_GetEntries},
                      {"floorGetEntries", floorGetEntries}};

// Instruction counting passes this to a child process as text arguments and once() rebuilds it
// there, so a new field has to be added on both sides.
struct Config {
    std::size_t entries;
    std::size_t length;
    bool fillsAfterTen; // else the buffer holds the whole list
};

// Ten names whole, the eleventh cut by a byte, and no room after it.
int32_t bufferSize(const IniFile &ini, const Config &c)
{
    if (!c.fillsAfterTen)
        return static_cast<int32_t>(ini.listBytes() + 1);
    // With names of 8 bytes this is 10 * 9 + 8 + 1 = 99: ten names with their NULs take 90, and
    // the 9 left must hold the eleventh name, its NUL and the NUL that ends the list.
    return static_cast<int32_t>(10 * (c.length + 1) + c.length + 1);
}

struct Timing {
    double nsPerEntry;
    uint64_t heapAllocations;
};

// The time is the median over the calls, which a few disturbed ones barely move; the heap figure
// is the maximum, so one allocating call is enough to show.
Timing timeListing(const Impl &impl, IniFile &ini, const Config &c)
{
    std::vector<char> list(static_cast<std::size_t>(bufferSize(ini, c)));
    // Small lists get more calls: 100 entries give 20001, 10,000 give 201, and 1,000,000 give the
    // minimum of 7. The | 1 keeps the count odd, so that one middle element exists. c.entries must
    // not be zero.
    const std::size_t repeats = std::max<std::size_t>(7, 2000000 / c.entries) | 1;
    std::vector<double> ns;
    uint64_t heap = 0;
    for (std::size_t r = 0; r < repeats; ++r) {
        int32_t position = 0;
        // Read before the clock starts, so that reading the counter is not timed.
        const uint64_t before = heapAllocations();
        const auto start = std::chrono::steady_clock::now();
        impl.list(&ini, "s", list.data(), static_cast<int32_t>(list.size()), &position);
        const auto end = std::chrono::steady_clock::now();
        // This has to come before the push_back, whose growth of ns allocates and would otherwise
        // be charged to the listing.
        heap = std::max(heap, heapAllocations() - before);
        ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(repeats / 2), ns.end());
    // The divisor is the configured number of entries even when the buffer takes only about ten,
    // so in that mode the figure shrinks as the section grows.
    return {ns[repeats / 2] / static_cast<double>(c.entries), heap};
}

// Runs a program found on PATH with its output discarded; true when it
// ran and exited 0.
bool runQuietly(const std::vector<std::string> &args)
{
    // The extra element stays null and ends the argument list. The other pointers borrow from
    // args, which outlives the spawn.
    std::vector<char *> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(),
                   [](const std::string &a) { return const_cast<char *>(a.c_str()); });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Returns an error number instead of setting errno. When it is not 0 there is no child, and
    // the && chain below skips the wait.
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool haveValgrind()
{
    return runQuietly({"valgrind", "--version"});
}

// Instructions of one call, counted by callgrind in a run of this program.
double instructionsPerEntry(const Impl &impl, const Config &c)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return NAN;
    // readlink writes no terminator; the size passed to it left a byte free for this one.
    self[n] = '\0';
    // A writable array, because mkstemp replaces the X's in place.
    char out[] = "/tmp/bench-callgrind-XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0)
        return NAN;
    close(fd);
    double result = NAN;
    // Collection is on only inside the listing, so the child's building of the file and buffer is
    // not counted. The last argument is a pointer difference, so impl must refer to an element of
    // impls, not to a copy.
    if (runQuietly({"valgrind", "--tool=callgrind", std::string("--toggle-collect=") + impl.symbol,
                    std::string("--callgrind-out-file=") + out, self, "--once",
                    std::to_string(c.entries), std::to_string(c.length),
                    c.fillsAfterTen ? "full" : "whole", std::to_string(&impl - impls)})) {
        // The total follows the 9 characters of "summary: ": a total of 250000 for 10,000 entries
        // gives 25 per entry. Without such a line the result stays NAN.
        std::ifstream file(out);
        std::string line;
        while (std::getline(file, line))
            if (line.rfind("summary: ", 0) == 0)
                result = std::stod(line.substr(9)) / static_cast<double>(c.entries);
    }
    (void)std::remove(out); // a leftover temporary file harms nothing
    return result;
}

// Reads the compiler's stack usage report, where the byte count follows the first tab and strtol
// stops at the next. A missing file or function gives -1, which fails the frame target.
long stackFrameBytes()
{
    std::ifstream file(BENCH_STACK_USAGE_FILE);
    std::string line;
    while (std::getline(file, line))
        if (line.find(" _direrizi_GetEntries(") != std::string::npos)
            return std::strtol(line.substr(line.find('\t') + 1).c_str(), nullptr, 10);
    return -1;
}

int once(char **argv)
{
    const Config c{std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10),
                   std::strcmp(argv[4], "full") == 0};
    // The listing is named by its index: arguments of one length keep the
    // stack, and so the name buffer's alignment, the same for both.
    const unsigned long which = std::strtoul(argv[5], nullptr, 10);
    // The exit code 2 makes runQuietly false, and the parent then reports NAN.
    if (which >= std::size(impls))
        return 2;
    IniFile ini(c.entries, c.length);
    std::vector<char> list(static_cast<std::size_t>(bufferSize(ini, c)));
    int32_t position = 0;
    impls[which].list(&ini, "s", list.data(), static_cast<int32_t>(list.size()), &position);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--once") == 0)
        return once(argv);

    {
        // A counter that misses allocations would report a zero that means
        // nothing.
        const uint64_t before = heapAllocations();
        // The volatile pointers keep the compiler from dropping allocations whose results are
        // otherwise unused.
        void *volatile p = std::malloc(16);
        std::free(p);
        int *volatile q = new int(0);
        *q = 1;
        delete q;
        if (heapAllocations() < before + 2) {
            std::puts("the heap counter does not see allocations");
            return 1;
        }
    }
    const bool counting = haveValgrind();
    std::printf("Per entry: the module against the floor (the same five INI calls, one strlen\n"
                "and one strncpy per name, no overflow care), built with the same flags.\n"
                "Times are medians of repeated calls; instructions are callgrind's count of\n"
                "one call (%s).\n\n",
                counting ? "valgrind found" : "valgrind missing: not counted");
    std::printf("%9s %5s %-11s %10s %9s %6s %10s %9s %6s\n", "entries", "name", "buffer",
                "module ns", "floor ns", "ratio", "module Ir", "floor Ir", "ratio");

    double worstRatio = 0;
    double worstDrift = 0;
    uint64_t heap = 0;
    for (const bool full : {false, true})
        for (const std::size_t length : {std::size_t{8}, std::size_t{32}}) {
            // Reset for each buffer mode and name length. The loop below must start with 100
            // entries, since the larger sizes are compared with what that pass stores.
            double irAtSmallest[2] = {NAN, NAN};
            for (const std::size_t entries : {std::size_t{100}, std::size_t{10000},
                                               std::size_t{1000000}}) {
                const Config c{entries, length, full};
                IniFile ini(entries, length);
                Timing t[2];
                double ir[2];
                for (int i = 0; i < 2; ++i) {
                    t[i] = timeListing(impls[i], ini, c);
                    heap = std::max(heap, t[i].heapAllocations);
                    ir[i] = counting ? instructionsPerEntry(impls[i], c) : NAN;
                    // For whole lists, 26.0 instructions per entry at 100 entries and 24.7 at a
                    // larger size make a drift of |24.7 / 26.0 - 1| = 5%.
                    if (entries == 100)
                        irAtSmallest[i] = ir[i];
                    else if (!full)
                        worstDrift = std::max(worstDrift,
                                              std::fabs(ir[i] / irAtSmallest[i] - 1));
                }
                // Without valgrind the ratio is NAN. std::max then keeps its first argument, as
                // comparisons with NAN are false, so the running worst has to stay first.
                worstRatio = std::max(worstRatio, ir[0] / ir[1]);
                std::printf("%9zu %5zu %-11s %10.2f %9.2f %6.3f %10.1f %9.1f %6.3f\n", entries,
                            length, full ? "fills at 10" : "whole list", t[0].nsPerEntry,
                            t[1].nsPerEntry, t[0].nsPerEntry / t[1].nsPerEntry, ir[0], ir[1],
                            ir[0] / ir[1]);
            }
        }

    const long frame = stackFrameBytes();
    // The times are only printed; the verdict rests on heap use and stack frame, and on the
    // instruction targets when valgrind was found.
    bool met = heap == 0 && frame >= 0 && frame <= 1100;
    std::printf("\n");
    if (counting) {
        met = met && worstRatio <= 1.05 && worstDrift <= 0.05;
        std::printf("instructions per entry, module/floor, worst: %.3f (target at most 1.05)\n",
                    worstRatio);
        std::printf("instructions per entry, 10^2 to 10^6 entries, worst drift: %.2f%% "
                    "(target at most 5%%)\n"
                    "  (whole lists; where the list fills at 10, ten whole names are a tenth of\n"
                    "  10^2 entries but a hundred-thousandth of 10^6, so those rows fall with size)\n",
                    worstDrift * 100);
    }
    std::printf("heap allocations during a call, most seen: %llu (target 0)\n",
                static_cast<unsigned long long>(heap));
    std::printf("stack frame of _direrizi_GetEntries: %ld bytes (target at most 1100)\n", frame);
    std::printf("%s\n", met ? "all targets met" : "a target was MISSED");
    return met ? 0 : 1;
}
