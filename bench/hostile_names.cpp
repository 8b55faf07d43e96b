// SPDX-License-Identifier: MIT
// Section names made to fall into one bucket of a hash table, against as
// many random names of the same length: `list-entries --sections` on each,
// and the cost per name of the first against the second.
//
//   hostile_names             the report; exits 1 when a target is missed
//   hostile_names --write DIR writes the four files into DIR and exits
//                             (the report removes its own)
//
// The made names are 2^16 that collide in the low 16 bits of unkeyed
// FNV-1a, as any unkeyed hash can be made to, and the 2^16 case variants of
// one 16-letter name, which differ only in the 0x20 bit of each letter.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kNames = std::size_t{1} << 16;
constexpr double kTarget = 1.5; // the most a made name may cost against a random one

// From `state`, the low 16 bits of FNV-1a after `block`.
uint32_t fnvLow(uint32_t state, const std::string &block)
{
    return std::accumulate(block.begin(), block.end(), state,
                           [](uint32_t h, char c) {
                               return (h ^ static_cast<unsigned char>(c)) * 16777619u;
                           }) &
           0xFFFF;
}

// 16 steps, each a choice of two 3-letter blocks that leave the same low 16
// bits of the state: the low bits of FNV-1a depend only on the low bits
// before, so all 2^16 choices of a block at each step share them.
std::vector<std::string> collidingNames()
{
    std::vector<std::pair<std::string, std::string>> steps;
    uint32_t state = 2166136261u & 0xFFFF;
    while (steps.size() < 16) {
        std::vector<std::string> seen(1 << 16);
        bool found = false;
        for (char a = 'a'; a <= 'z' && !found; ++a)
            for (char b = 'a'; b <= 'z' && !found; ++b)
                for (char c = 'a'; c <= 'z' && !found; ++c) {
                    const std::string block{a, b, c};
                    std::string &other = seen[fnvLow(state, block)];
                    if (other.empty()) {
                        other = block;
                        continue;
                    }
                    steps.emplace_back(other, block);
                    state = fnvLow(state, block);
                    found = true;
                }
    }
    std::vector<std::string> names(kNames);
    for (std::size_t i = 0; i < kNames; ++i)
        for (std::size_t s = 0; s < steps.size(); ++s)
            names[i] += (i >> s & 1) != 0 ? steps[s].second : steps[s].first;
    return names;
}

std::vector<std::string> caseVariants()
{
    const std::string base = "abcdefghijklmnop";
    std::vector<std::string> names(kNames, base);
    for (std::size_t i = 0; i < kNames; ++i)
        for (std::size_t k = 0; k < base.size(); ++k)
            if ((i >> k & 1) != 0)
                names[i][k] = static_cast<char>(base[k] - 'a' + 'A');
    return names;
}

std::vector<std::string> randomNames(std::size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> names(kNames, std::string(length, ' '));
    for (std::string &name : names)
        std::generate(name.begin(), name.end(), [&] { return static_cast<char>(letter(random)); });
    return names;
}

bool writeFile(const std::string &path, const std::vector<std::string> &names)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string &name : names)
        out << '[' << name << "]\n";
    return static_cast<bool>(out);
}

// The best wall time of `runs` runs of list-entries --sections on path.
double bestSeconds(const std::string &path, int runs)
{
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        std::string program = BENCH_LIST_ENTRIES;
        std::string option = "--sections";
        std::string file = path;
        char *argv[] = {program.data(), option.data(), file.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 1;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || status != 0)
            best = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (best < 0)
            return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                            start)
                                  .count());
    }
    return best;
}

struct Row {
    const char *what;
    std::string made;
    std::string random;
};

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc == 3 && std::strcmp(argv[1], "--write") == 0 ? argv[2]
                                                                              : BENCH_WORK_DIR;
    const Row rows[] = {
        {"2^16 names colliding in unkeyed FNV-1a", dir + "/colliding.ini",
         dir + "/random-48.ini"},
        {"2^16 case variants of one 16-letter name", dir + "/case-variants.ini",
         dir + "/random-16.ini"},
    };
    const std::vector<std::string> colliding = collidingNames();
    if (!writeFile(rows[0].made, colliding) || !writeFile(rows[0].random, randomNames(48, 1)) ||
        !writeFile(rows[1].made, caseVariants()) || !writeFile(rows[1].random, randomNames(16, 2))) {
        (void)std::fprintf(stderr, "hostile_names: cannot write the files in %s\n", dir.c_str());
        return 1;
    }
    if (argc == 3)
        return 0;
    std::printf("list-entries --sections, %zu sections a file, best of 5 runs each\n", kNames);
    std::printf("%-42s %10s %10s %8s\n", "made names", "made s", "random s", "ratio");
    bool met = true;
    for (const Row &row : rows) {
        const double made = bestSeconds(row.made, 5);
        const double random = bestSeconds(row.random, 5);
        if (made < 0 || random < 0) {
            std::printf("%-42s failed\n", row.what);
            met = false;
            continue;
        }
        const double ratio = made / random;
        std::printf("%-42s %10.4f %10.4f %7.2fx\n", row.what, made, random, ratio);
        met = met && ratio <= kTarget;
    }
    for (const Row &row : rows) {
        (void)std::remove(row.made.c_str());
        (void)std::remove(row.random.c_str());
    }
    std::printf("\ntarget: a made name costs at most %.1fx a random one: %s\n", kTarget,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
