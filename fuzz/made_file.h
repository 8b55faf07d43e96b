// SPDX-License-Identifier: MIT
// Well-formed INI files built from fuzz bytes, in the dialect that the
// flags pick, with blanks, comments, CRLF, a byte-order mark, values and,
// in the python dialect, values over several lines mixed in; and the check
// that one opens and lists exactly the names that went in, in order, and
// gives exactly the values that went in: the round-trip fuzz targets'
// common part.
#ifndef MADE_FILE_H
#define MADE_FILE_H

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "open_options.h"

inline const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct Entry {
    std::string name;
    bool bare = false; // no separator, and so no value
    std::string value;
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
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
    // byte order mark: its UTF-16 form is marked with its own. flags are
    // the open's: its dialect, INI_BARE_NAMES and INI_IGNORE_CASE shape
    // what is made and what it must read as.
    FileMaker(FuzzedDataProvider &in, bool wellFormed, uint32_t flags)
        : in_(in), wellFormed_(wellFormed), python_((flags & INI_DIALECT_PYTHON) != 0),
          bare_((flags & INI_BARE_NAMES) != 0), ignoreCase_((flags & INI_IGNORE_CASE) != 0),
          blanks_(python_ ? " \t\v\f\x1c\x1d\x1e\x1f" : " \t")
    {
    }

    std::string text;
    std::vector<Section> sections; // what the file must read as

    void make()
    {
        const bool byteOrderMark = in_.ConsumeBool();
        for (int lines = 0; in_.remaining_bytes() > 0 && lines < 256; ++lines) {
            switch (in_.ConsumeIntegralInRange(0, 6)) {
            case 0: blankLine(); break;
            case 1: text += blanks(2) + (in_.ConsumeBool() ? ";" : "#") + rest(); break;
            case 2: sectionLine(); break;
            case 3:
                if (valued_) {
                    continuationLine();
                    break;
                }
                [[fallthrough]];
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
    static constexpr std::size_t kNoEntry = SIZE_MAX;

    FuzzedDataProvider &in_;
    bool wellFormed_;
    bool python_;
    bool bare_;
    bool ignoreCase_;
    const char *blanks_; // the dialect's
    std::size_t current_ = kNoEntry;
    // The python dialect's state: the indentation of the line that began
    // the last entry (kNoEntry after a section line), whether that entry
    // has a value that a deeper line goes on with, and the blank lines
    // since, which stand in the value only if more of it follows.
    std::size_t level_ = kNoEntry;
    bool valued_ = false;
    std::size_t blankLines_ = 0;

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

    std::string blanks(int most)
    {
        std::string s;
        for (int n = in_.ConsumeIntegralInRange(0, most); n > 0; --n)
            s += blanks_[in_.ConsumeIntegralInRange<std::size_t>(0, std::strlen(blanks_) - 1)];
        return s;
    }

    // The indentation of a line that begins an entry or a section: in the
    // python dialect never deeper than the entry before, which it would go
    // on with.
    std::string indent()
    {
        std::string s = blanks(2);
        if (python_ && level_ != kNoEntry && s.size() > level_)
            s.resize(level_);
        return s;
    }

    std::string trim(const std::string &s) const
    {
        const std::size_t first = s.find_first_not_of(blanks_);
        if (first == std::string::npos)
            return {};
        return s.substr(first, s.find_last_not_of(blanks_) - first + 1);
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
        return trim(bytes(longest, enders));
    }

    std::string key(const std::string &n) const
    {
        return ignoreCase_ ? folded(n) : n;
    }

    std::size_t sectionNamed(const std::string &n)
    {
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (key(sections[i].name) == key(n))
                return i;
        sections.push_back({n, {}});
        return sections.size() - 1;
    }

    void blankLine()
    {
        text += blanks(2);
        blankLines_ += valued_ ? 1 : 0;
    }

    void sectionLine()
    {
        if (python_) {
            // The name as written, blanks too, up to the line's last ']'; what
            // follows that is ignored.
            std::string n = bytes(in_.ConsumeBool() ? INI_NAME_MAX : 24, "]");
            if (n.empty())
                n = "s";
            text += indent() + "[" + n + "]" + bytes(16, "]");
            current_ = sectionNamed(n);
        } else {
            const std::string n = name("]");
            text += blanks(2) + "[" + blanks(2) + n + blanks(2) + "]" + blanks(2);
            if (in_.ConsumeBool())
                text += ";" + rest();
            current_ = sectionNamed(n);
        }
        level_ = kNoEntry;
        valued_ = false;
    }

    void entryLine()
    {
        if (python_ && current_ == kNoEntry) {
            sectionLine(); // every entry follows a section line
            text += "\n";
        }
        std::string n = name(python_ ? "=:" : "=");
        // A line that starts so would be a section or a comment, and the
        // python dialect has no empty name.
        if (!n.empty() && (n[0] == '[' || n[0] == ';' || n[0] == '#'))
            n[0] = 'k';
        const bool bare = bare_ && in_.ConsumeBool();
        if (n.empty() && (python_ || bare))
            n = "k";
        if (current_ == kNoEntry)
            current_ = sectionNamed("");
        const std::string in = indent();
        Entry entry{n, bare, {}};
        if (bare) {
            text += in + n + blanks(2);
        } else {
            const char separator = python_ && in_.ConsumeBool() ? ':' : '=';
            const std::string after = rest();
            entry.value = trim(after);
            text += in + n + blanks(2) + separator + after;
        }
        sections[current_].entries.push_back(entry);
        level_ = in.size();
        valued_ = python_ && !bare;
        blankLines_ = 0;
    }

    // A line indented deeper than the entry's, whose text goes on with its
    // value after the blank lines between, each an LF.
    void continuationLine()
    {
        std::string more = trim(rest());
        if (more.empty() || more[0] == ';' || more[0] == '#')
            more.insert(0, "v"); // else a blank line or a comment
        std::string deeper = blanks(2);
        while (deeper.size() <= level_)
            deeper += blanks_[0];
        text += deeper + more + blanks(2);
        Entry &entry = sections[current_].entries.back();
        entry.value += std::string(blankLines_ + 1, '\n') + more;
        blankLines_ = 0;
    }
};

// A lookup of the name in the section, and of it in another ASCII case where
// the open ignores case.
inline int32_t lookUp(IniHandle ini, const Section &section, const std::string &name,
                      uint32_t flags, char *buffer, int32_t size)
{
    const bool other = (flags & INI_IGNORE_CASE) != 0 && name.size() % 2 == 1;
    return iniValueLookup(ini, (other ? caseFlipped(section.name) : section.name).c_str(),
                          (other ? caseFlipped(name) : name).c_str(), buffer, size);
}

// Each entry's value under the cursor, whole and cut, then each name's
// through the lookup, which gives the last repeat's value.
inline void expectValues(IniHandle ini, const Section &section, uint32_t flags)
{
    if (iniObjectSeek(ini, section.name.c_str()) != 1)
        std::abort();
    std::map<std::string, const Entry *> last;
    auto entry = section.entries.begin();
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini), ++entry) {
        const Value value = checkedValue(
            static_cast<uint8_t>(entry - section.entries.begin()),
            [ini](char *buffer, int32_t size) { return iniPropertyValue(ini, buffer, size); });
        if (entry->bare ? value.result != INI_VALUE_NONE
                        : value.text != entry->value ||
                              value.result != static_cast<int32_t>(entry->value.size() + 1)) {
            (void)std::fprintf(stderr, "section '%s', entry '%s': another value than went in\n",
                               section.name.c_str(), entry->name.c_str());
            std::abort();
        }
        last[(flags & INI_IGNORE_CASE) != 0 ? folded(entry->name) : entry->name] = &*entry;
    }
    int lookups = 64;
    for (const auto &named : last) {
        const Entry *repeat = named.second;
        if (lookups-- == 0)
            break;
        const Value found = checkedValue(0, [&](char *buffer, int32_t size) {
            return lookUp(ini, section, repeat->name, flags, buffer, size);
        });
        if (repeat->bare ? found.result != INI_VALUE_NONE : found.text != repeat->value) {
            (void)std::fprintf(stderr, "section '%s': the lookup of '%s' gave another value "
                                       "than its last repeat\n",
                               section.name.c_str(), repeat->name.c_str());
            std::abort();
        }
    }
}

// Aborts unless input, the bytes of a file made as above with flags, opens
// with values kept and lists the sections made, in order, each with its
// entries and their values, and skips no line.
inline void expectRoundTrip(const std::string &input, const std::vector<Section> &sections,
                            uint32_t flags)
{
    const OpenedWith open(input, flags | INI_KEEP_VALUES, "made.ini");
    if (open.status() != INI_OK) {
        (void)std::fprintf(stderr, "a well-formed file was rejected: %s\n", open.error().message);
        std::abort();
    }
    if (!open.told().empty()) {
        (void)std::fprintf(stderr, "a line of a well-formed file was skipped: %d: %s\n",
                           open.told().front().line, open.told().front().reason.c_str());
        std::abort();
    }
    const IniHandle ini = open.handle();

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
        for (const Entry &entry : section.entries)
            expected += entry.name + '\0';
        std::vector<char> list(expected.size() + 1);
        int32_t position = 0;
        _direrizi_GetEntries(ini, section.name.c_str(), list.data(),
                             static_cast<int32_t>(list.size()), &position);
        if (std::string(list.data(), static_cast<std::size_t>(position)) != expected) {
            (void)std::fprintf(stderr, "section '%s' lists other names than went in\n",
                         section.name.c_str());
            std::abort();
        }
        expectValues(ini, section, flags);
    }
}

#endif
