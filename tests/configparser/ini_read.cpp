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

#include "ini_reading.h"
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

std::string json(const Value &value)
{
    if (value.result == INI_VALUE_NONE)
        return "null";
    if (value.result < 0)
        return std::to_string(value.result);
    return quoted(value.text);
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

std::string sectionOf(IniHandle ini, const DumpedSection &section, bool anyCase)
{
    std::string entries;
    std::string last;
    std::vector<std::string> seen;
    for (const DumpedEntry &e : section.entries) {
        entries += (entries.empty() ? "[" : ",[") + quoted(e.name) + "," + json(e.value) + "]";
        bool again = false;
        for (const std::string &s : seen)
            again = again || sameName(s, e.name, anyCase);
        if (again)
            continue;
        seen.push_back(e.name);
        last += (last.empty() ? "[" : ",[") + quoted(e.name) + "," +
                json(lookedUp(ini, section.name, e.name)) + "]";
    }
    return "{\"name\":" + quoted(section.name) + ",\"entries\":[" + entries + "],\"last\":[" +
           last + "]}";
}

std::string readingOf(const std::string &path, uint32_t flags)
{
    const OpenedWith open(FromPath{path.c_str()}, flags);
    std::string told;
    for (const Told &t : open.told())
        told += (told.empty() ? "[" : ",[") + std::to_string(t.line) + "," + quoted(t.reason) + "]";
    std::string sections;
    for (const DumpedSection &section : open.dump())
        sections += (sections.empty() ? "" : ",") +
                    sectionOf(open.handle(), section, open.has(INI_IGNORE_CASE));
    return "{\"status\":" + std::to_string(open.status()) +
           ",\"line\":" + std::to_string(open.error().line) +
           ",\"reason\":" + quoted(open.error().reason) + ",\"skipped\":[" + told +
           "],\"sections\":[" + sections + "]}";
}

} // namespace
} // namespace direrizi

// A rule of the API broken ends the reader, failing the comparison.
void contractBroken(const std::string &what)
{
    std::cerr << "ini_read: " << what << '\n';
    std::exit(3);
}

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
