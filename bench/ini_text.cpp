// SPDX-License-Identifier: MIT
#include "ini_text.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Writes benchmark INI files whose bytes are the same on every run. Each function that generates a
// file starts a new Writer, and with it the same random sequence, then sends sections and entries
// through it; the totals are tallied as the text goes out. The two copy functions use Writer only
// for its byte output and its error checks. Writer must be checked with ok() right after it is
// made, and its close() decides success, so the counts hold only when the function returns true.
const char *const kListedSection = "listed";

namespace {

// The same pseudo-random bytes on every run.
class Random {
public:
    // Gives a value from 0 to below - 1; below must not be 0. The shift drops the low bits, which
    // repeat with short periods in a generator modulo 2^64.
    uint32_t next(uint32_t below)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>((state_ >> 33) % below);
    }

private:
    uint64_t state_ = 11;
};

const char *const kWords[] = {"path", "file", "size", "mode", "owner", "group", "link",
                              "target", "hash", "flags", "version", "component"};

class Writer {
public:
    explicit Writer(const std::string &path) : file_(std::fopen(path.c_str(), "wb"), &std::fclose) {}

    // The stream's error flag stays set, so one check at the end covers every earlier write.
    bool ok() const { return file_ != nullptr && std::ferror(file_.get()) == 0; }

    void section(const std::string &name)
    {
        line("[" + name + "]");
        ++counts.sections;
        counts.nameBytes += name.size();
    }

    // An entry named from a word and its index, so unique in its section,
    // with blanks around the '=' and a value of 16 to 55 bytes, unless the
    // shape sets the lengths.
    void entry(uint32_t index, bool listed, const IniShape &shape = IniShape())
    {
        // Each draw advances the shared state, so adding, dropping or reordering one changes all
        // the text after it.
        std::string name = kWords[random_.next(std::size(kWords))];
        name += '.' + std::to_string(index);
        // Padding only lengthens: with nameLength 8, "path.7" gains two letters, while
        // "component.12" stays at 12 bytes. Letters after the digits leave the index readable, so
        // names stay unique.
        while (name.size() < shape.nameLength)
            name += static_cast<char>('a' + random_.next(26));
        std::string text = name + (random_.next(4) == 0 ? "=" : " = ");
        const uint32_t valueLength =
            shape.valueLength != 0 ? shape.valueLength : 16 + random_.next(40);
        for (uint32_t n = valueLength; n > 0; --n)
            text += static_cast<char>('a' + random_.next(26));
        line(text);
        ++counts.entries;
        counts.nameBytes += name.size();
        counts.entryBytes += name.size() + 1;
        counts.valueBytes += valueLength;
        if (listed) {
            counts.listedBytes += name.size() + 1;
            counts.listedValueBytes += valueLength;
        }
        // With comment lines set, the draw below is skipped altogether.
        for (uint32_t c = 0; c < shape.commentLines; ++c)
            line("; a comment line = with an equals sign, as long as an entry");
        // Now and then a comment or a blank line, as real files have.
        if (shape.commentLines == 0 && random_.next(64) == 0)
            line(random_.next(2) == 0 ? "; a comment = with an equals sign" : "");
    }

    void line(const std::string &text)
    {
        bytes(text.data(), text.size());
        bytes("\n", 1);
        ++counts.lines;
    }

    void bytes(const char *p, std::size_t n)
    {
        if (file_ != nullptr)
            (void)std::fwrite(p, 1, n, file_.get());
        // Counted even if the write failed.
        counts.bytes += n;
    }

    bool close()
    {
        // The flag must be read before fclose frees the stream. release() prevents a second close
        // by the destructor, and fclose comes first in the condition so that it runs even after a
        // failed write; it can itself fail while flushing.
        const bool wrote = ok();
        return std::fclose(file_.release()) == 0 && wrote;
    }

    IniTextCounts counts;

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file_;
    Random random_;
};

} // namespace

bool writeLargeFile(const std::string &path, IniTextCounts &counts)
{
    Writer out(path);
    if (!out.ok())
        return false;
    constexpr uint32_t kPerSection = 200000;
    out.line("; generated for the end-to-end benchmark");
    for (uint32_t s = 0; s < 19; ++s) {
        // The listed section's halves: second here, and again near the end.
        if (s == 1 || s == 17) {
            // Only the first half counts as a section, so the total is 20, not 21.
            if (s == 1)
                out.section(kListedSection);
            else
                out.line("[" + std::string(kListedSection) + "]"); // continues it
            // The halves take indexes 0 to 99999 and 100000 to 199999, so no name repeats across
            // them.
            for (uint32_t e = 0; e < kPerSection / 2; ++e)
                out.entry(s == 1 ? e : kPerSection / 2 + e, true);
            out.line("");
        }
        out.section("section-" + std::to_string(s));
        for (uint32_t e = 0; e < kPerSection; ++e)
            out.entry(e, false);
    }
    counts = out.counts;
    return out.close();
}

bool writeSectionsFile(const std::string &path, uint32_t sections, uint32_t entries,
                       IniTextCounts &counts)
{
    Writer out(path);
    if (!out.ok())
        return false;
    for (uint32_t s = 0; s < sections; ++s) {
        out.section("s" + std::to_string(s));
        for (uint32_t e = 0; e < entries; ++e)
            out.entry(e, false);
    }
    counts = out.counts;
    return out.close();
}

bool writeShapedFile(const std::string &path, const IniShape &shape, IniTextCounts &counts)
{
    Writer out(path);
    if (!out.ok())
        return false;
    for (uint32_t s = 0; s < shape.sections; ++s) {
        out.section("s" + std::to_string(s));
        for (uint32_t e = 0; e < shape.entries; ++e)
            out.entry(e, false, shape);
    }
    counts = out.counts;
    return out.close();
}

bool writeUtf16Copy(const std::string &from, const std::string &to)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(from.c_str(), "rb"),
                                                              &std::fclose);
    Writer out(to);
    if (in == nullptr || !out.ok())
        return false;
    out.bytes("\xFF\xFE", 2);
    char ascii[65536];
    // The zeros in the odd places are never overwritten and serve as each unit's high byte: 'a'
    // becomes 61 00.
    char units[2 * sizeof ascii] = {};
    for (std::size_t n; (n = std::fread(ascii, 1, sizeof ascii, in.get())) > 0;) {
        for (std::size_t i = 0; i < n; ++i)
            units[2 * i] = ascii[i];
        out.bytes(units, 2 * n);
    }
    // fread returns 0 on an error as at the end of the file, so ferror tells them apart.
    return std::ferror(in.get()) == 0 && out.close();
}

bool writeGitCopy(const std::string &from, const std::string &to)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(from.c_str(), "rb"),
                                                              &std::fclose);
    Writer out(to);
    if (in == nullptr || !out.ok())
        return false;
    // A line that did not fit would arrive in pieces, each tested as if it began a line.
    char line[512];
    while (std::fgets(line, sizeof line, in.get()) != nullptr) {
        // Lines are under 200 bytes: an entry's name is all before its '='.
        if (line[0] != '[' && line[0] != ';')
            for (char *c = line; *c != '\0' && *c != '='; ++c)
                if (*c == '.')
                    *c = '-';
        out.bytes(line, std::strlen(line));
    }
    return std::ferror(in.get()) == 0 && out.close();
}
