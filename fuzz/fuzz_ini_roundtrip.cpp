// The INI layer on well-formed files built from the fuzz bytes, with blanks,
// comments, CRLF and a byte-order mark mixed in: each must open, and list
// exactly the names that went in, in order.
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

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct Section {
    std::string name;
    std::vector<std::string> entries;
};

// Drops from s the bytes no line may hold, and those in `more`.
void dropBytes(std::string &s, const char *more)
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
    explicit FileMaker(FuzzedDataProvider &in) : in_(in) {}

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
        // A first name that starts with the mark keeps it only behind one.
        if (byteOrderMark || text.compare(0, 3, kByteOrderMark) == 0)
            text.insert(0, kByteOrderMark);
    }

private:
    FuzzedDataProvider &in_;
    std::size_t current_ = SIZE_MAX;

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
        std::string s = in_.ConsumeRandomLengthString(64);
        dropBytes(s, "");
        return s;
    }

    // A name as the parser gives it back: no blanks at its ends and none of
    // the bytes that end it.
    std::string name(const char *enders)
    {
        const std::size_t longest = in_.ConsumeBool() ? INI_NAME_MAX : 24;
        std::string s = in_.ConsumeRandomLengthString(longest);
        dropBytes(s, enders);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FileMaker file(in);
    file.make();

    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpenText(file.text.data(), file.text.size(), "made.ini", &ini, &error) != INI_OK) {
        (void)std::fprintf(stderr, "a well-formed file was rejected: %s\n", error.message);
        std::abort();
    }

    char name[INI_NAME_MAX + 1];
    std::size_t index = 0;
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini), ++index) {
        iniObject(ini, name);
        if (index >= file.sections.size() || file.sections[index].name != name)
            std::abort();
    }
    if (index != file.sections.size())
        std::abort();

    for (const Section &section : file.sections) {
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
    return 0;
}
