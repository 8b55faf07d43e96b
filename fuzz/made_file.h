// SPDX-License-Identifier: MIT
// Well-formed INI files built from fuzz bytes, with blanks, comments, CRLF and
// a byte-order mark mixed in, and the check that one opens and lists exactly
// the names that went in, in order: the round-trip fuzz targets' common part.
#ifndef MADE_FILE_H
#define MADE_FILE_H

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>


inline const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct Section {
    std::string name;
    std::vector<std::string> entries;
};

// Drops from s the bytes no line may hold, and those in `more`.
inline void dropBytes(std::string &s, const char *more)
{
    s.erase(std::remove_if(s.begin(), s.end(),
                           [more](char c) {
                               return c == '\0' || c == '\r' || c == '\n' ||
                                      std::strchr(more, c) != nullptr;
                           }),
            s.end());
}

class FileMaker {
public:
    // With wellFormed, every line is well-formed UTF-8 without U+0000, as
    // text must be to be written out as UTF-16, and the file has no UTF-8
    // byte order mark: its UTF-16 form is marked with its own.
    FileMaker(FuzzedDataProvider &in, bool wellFormed) : in_(in), wellFormed_(wellFormed) {}

    std::string text;
    std::vector<Section> sections; // what the file must read as

    void make()
    {
        const bool byteOrderMark = in_.ConsumeBool();
        for (int lines = 0; in_.remaining_bytes() > 0 && lines < 256; ++lines) {
            switch (in_.ConsumeIntegralInRange(0, 5)) {
            case 0: text += blanks(); break;
            case 1: text += blanks() + (in_.ConsumeBool() ? ";" : "#") + rest(); break;
            case 2: sectionLine(); break;
            default: entryLine(); break;
            }
            if (in_.remaining_bytes() > 0 || in_.ConsumeBool())
                text += in_.ConsumeBool() ? "\r\n" : "\n";
        }
        // A first name that starts with the mark keeps it only behind one,
        // and one that starts with UTF-16's mark is read as bytes only so.
        if (!wellFormed_ && (byteOrderMark || text.compare(0, 3, kByteOrderMark) == 0 ||
                             text.compare(0, 2, "\xFF\xFE") == 0 ||
                             text.compare(0, 2, "\xFE\xFF") == 0))
            text.insert(0, kByteOrderMark);
    }

private:
    FuzzedDataProvider &in_;
    bool wellFormed_;
    std::size_t current_ = SIZE_MAX;

    // Bytes from the fuzzer, less those no line may hold and those in more.
    std::string bytes(std::size_t longest, const char *more)
    {
        std::string s = in_.ConsumeRandomLengthString(longest);
        if (wellFormed_)
            s = wellFormedPart(s);
        dropBytes(s, more);
        return s;
    }

    // The well-formed UTF-8 sequences of s, in order; all else dropped.
    static std::string wellFormedPart(const std::string &s)
    {
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            const auto lead = static_cast<unsigned char>(s[i]);
            const std::size_t n = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2
                                  : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
            unsigned c = n == 1 ? unsigned{lead} : lead & (0x7Fu >> n);
            bool ok = n > 0 && i + n <= s.size();
            for (std::size_t k = 1; ok && k < n; ++k) {
                const auto next = static_cast<unsigned char>(s[i + k]);
                ok = (next & 0xC0) == 0x80;
                c = c << 6 | (next & 0x3Fu);
            }
            // No overlong forms, surrogates or code points past U+10FFFF.
            ok = ok && !(n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) &&
                 !(n == 4 && (c < 0x10000 || c > 0x10FFFF));
            if (ok)
                out.append(s, i, n);
            i += ok ? n : 1;
        }
        return out;
    }

    std::string blanks()
    {
        std::string s;
        for (int n = in_.ConsumeIntegralInRange(0, 2); n > 0; --n)
            s += in_.ConsumeBool() ? ' ' : '\t';
        return s;
    }

    // Bytes that may stand anywhere in a line.
    std::string rest()
    {
        return bytes(64, "");
    }

    // A name as the parser gives it back: no blanks at its ends and none of
    // the bytes that end it.
    std::string name(const char *enders)
    {
        const std::size_t longest = in_.ConsumeBool() ? INI_NAME_MAX : 24;
        const std::string s = bytes(longest, enders);
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    std::size_t sectionNamed(const std::string &n)
    {
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].name == n)
                return i;
        sections.push_back({n, {}});
        return sections.size() - 1;
    }

    void sectionLine()
    {
        const std::string n = name("]");
        current_ = sectionNamed(n);
        text += blanks() + "[" + blanks() + n + blanks() + "]" + blanks();
        if (in_.ConsumeBool())
            text += ";" + rest();
    }

    void entryLine()
    {
        std::string n = name("=");
        // A line that starts so would be a section or a comment.
        if (!n.empty() && (n[0] == '[' || n[0] == ';' || n[0] == '#'))
            n[0] = 'k';
        if (current_ == SIZE_MAX)
            current_ = sectionNamed("");
        sections[current_].entries.push_back(n);
        text += blanks() + n + blanks() + "=" + rest();
    }
};

// Aborts unless input, the bytes of a file made as above, opens and lists
// the sections made, in order, each with its entries.
inline void expectRoundTrip(const std::string &input, const std::vector<Section> &sections)
{
    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpenText(input.data(), input.size(), "made.ini", &ini, &error) != INI_OK) {
        (void)std::fprintf(stderr, "a well-formed file was rejected: %s\n", error.message);
        std::abort();
    }

    char name[INI_NAME_MAX + 1];
    std::size_t index = 0;
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini), ++index) {
        iniObject(ini, name);
        if (index >= sections.size() || sections[index].name != name)
            std::abort();
    }
    if (index != sections.size())
        std::abort();

    for (const Section &section : sections) {
        std::string expected;
        for (const std::string &entry : section.entries)
            expected += entry + '\0';
        std::vector<char> list(expected.size() + 1);
        int32_t position = 0;
        _direrizi_GetEntries(ini, section.name.c_str(), list.data(),
                             static_cast<int32_t>(list.size()), &position);
        if (std::string(list.data(), static_cast<std::size_t>(position)) != expected) {
            (void)std::fprintf(stderr, "section '%s' lists other names than went in\n",
                         section.name.c_str());
            std::abort();
        }
    }
    iniFileClose(ini);
}

#endif
