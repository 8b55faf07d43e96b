// SPDX-License-Identifier: MIT
// SimpleIni as a peer of list-entries --raw: loads the file and prints the
// entry names of one section in file order, each followed by a NUL.
//
//   peer_simpleini FILE SECTION
#include <cstdio>
#include <cstring>

#include <SimpleIni.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        (void)std::fputs("usage: peer_simpleini FILE SECTION\n", stderr);
        return 2;
    }
    CSimpleIniCaseA ini;
    if (ini.LoadFile(argv[1]) < 0) {
        (void)std::fprintf(stderr, "peer_simpleini: %s: cannot load\n", argv[1]);
        return 1;
    }
    CSimpleIniCaseA::TNamesDepend keys;
    ini.GetAllKeys(argv[2], keys);
    keys.sort(CSimpleIniCaseA::Entry::LoadOrder()); // file order
    for (const auto &key : keys)
        (void)std::fwrite(key.pItem, 1, std::strlen(key.pItem) + 1, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
