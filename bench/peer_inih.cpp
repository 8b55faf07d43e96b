// SPDX-License-Identifier: MIT
// inih's callback parser as a peer of list-entries --raw: prints the entry
// names of one section in file order, each followed by a NUL.
//
//   peer_inih FILE SECTION
#include <cstdio>
#include <cstring>

#include <ini.h>

namespace {

int onEntry(void *section, const char *inSection, const char *name, const char * /*value*/)
{
    if (std::strcmp(inSection, static_cast<const char *>(section)) == 0)
        (void)std::fwrite(name, 1, std::strlen(name) + 1, stdout);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        (void)std::fputs("usage: peer_inih FILE SECTION\n", stderr);
        return 2;
    }
    const int failed = ini_parse(argv[1], onEntry, argv[2]);
    if (failed != 0) {
        (void)std::fprintf(stderr, "peer_inih: %s: error at line %d\n", argv[1], failed);
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
