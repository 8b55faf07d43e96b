// SPDX-License-Identifier: MIT
// ini_read FLAGS: opens each file named on a line of standard input with
// the given option flags (a number, as IniOptions holds them) and writes,
// a line for each, what the layer read, as JSON: the status, the failing
// line and reason, the skipped lines, and each section in walk order with
// its entries as the cursor gives them and each distinct name's value as
// iniValueLookup gives it, names that differ in ASCII case alone being the
// same under INI_IGNORE_CASE. A value is a string, null for an entry with no
// value, or the value call's negative result when it gave neither.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

// Bytes from 0x80 on go out as they are: the reader decodes them itself.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template <class Call> std::string valueBy(Call call)
{
    const int32_t need = call(nullptr, 0);
    if (need == INI_VALUE_NONE)
        return "null";
    if (need < 0)
        return std::to_string(need);
    std::string text(static_cast<std::size_t>(need), '\0');
    call(text.data(), need);
    text.pop_back();
    return quoted(text);
}

struct Told {
    std::string lines;
};

void skipped(void *context, int32_t line, const char *reason)
{
    auto &told = *static_cast<Told *>(context);
    told.lines += (told.lines.empty() ? "[" : ",[") + std::to_string(line) + "," +
                  quoted(reason) + "]";
}

// Names the same under INI_IGNORE_CASE: ASCII letters whatever their case.
bool sameName(const std::string &a, const std::string &b, bool anyCase)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (!anyCase || a.size() != b.size())
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string sectionOf(IniHandle ini, const std::string &section, bool anyCase)
{
    std::string entries;
    std::string last;
    std::vector<std::string> seen;
    char name[INI_NAME_MAX + 1];
    iniObjectSeek(ini, section.c_str());
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        iniProperty(ini, name);
        const std::string value =
            valueBy([ini](char *buffer, int32_t size) { return iniPropertyValue(ini, buffer, size); });
        entries += (entries.empty() ? "[" : ",[") + quoted(name) + "," + value + "]";
        bool again = false;
        for (const std::string &s : seen)
            again = again || sameName(s, name, anyCase);
        if (again)
            continue;
        seen.emplace_back(name);
        const std::string looked = valueBy([&](char *buffer, int32_t size) {
            return iniValueLookup(ini, section.c_str(), name, buffer, size);
        });
        last += (last.empty() ? "[" : ",[") + quoted(name) + "," + looked + "]";
    }
    return "{\"name\":" + quoted(section) + ",\"entries\":[" + entries + "],\"last\":[" + last +
           "]}";
}

std::string readingOf(const std::string &path, uint32_t flags)
{
    Told told;
    const IniOptions options{flags, skipped, &told};
    IniHandle ini = nullptr;
    IniError error{};
    const IniStatus status = iniFileOpenWith(path.c_str(), &options, &ini, &error);
    std::string sections;
    if (status == INI_OK) {
        char name[INI_NAME_MAX + 1];
        std::vector<std::string> names;
        for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
            iniObject(ini, name);
            names.emplace_back(name);
        }
        for (const std::string &section : names)
            sections += (sections.empty() ? "" : ",") +
                        sectionOf(ini, section, (flags & INI_IGNORE_CASE) != 0);
    }
    iniFileClose(ini);
    return "{\"status\":" + std::to_string(status) + ",\"line\":" + std::to_string(error.line) +
           ",\"reason\":" + quoted(error.reason) + ",\"skipped\":[" + told.lines +
           "],\"sections\":[" + sections + "]}";
}

} // namespace
} // namespace direrizi

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: ini_read FLAGS < paths\n";
        return 2;
    }
    const auto flags = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
    std::string path;
    while (std::getline(std::cin, path))
        std::cout << direrizi::readingOf(path, flags) << '\n';
    return std::cout.flush() ? 0 : 1;
}
