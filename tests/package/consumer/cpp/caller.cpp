// SPDX-License-Identifier: MIT
// Lists a section of an INI text through the installed libraries, from C++.
#include <cstdio>
#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

// Lists the section into a stack buffer from a nonzero position, closes the handle, then checks
// the bytes, which outlive it.
int main()
{
    const std::string text = "[files]\nsetup.exe = 1\n= empty\nreadme = 2\n";
    IniHandle ini = nullptr;
    IniError error{};
    if (iniFileOpenText(text.data(), text.size(), "caller.ini", &ini, &error) != INI_OK) {
        std::fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    char list[64];
    int32_t position = 3;
    const int32_t end = _direrizi_GetEntries(ini, "files", list, sizeof list, &position);
    iniFileClose(ini);
    // The empty name before '=' is listed too, as a lone NUL: 10 + 1 + 7 = 18 bytes. Explicit
    // lengths keep std::string from stopping at the first NUL.
    if (end != 3 + 18 || std::string(list + 3, 18) != std::string("setup.exe\0\0readme\0", 18)) {
        std::fprintf(stderr, "unexpected list, position %d\n", static_cast<int>(end));
        return 1;
    }
    std::puts("C++ caller: listed 18 bytes from position 3 as expected");
    return 0;
}
