/*
 * Reads an INI text held whole in memory and stores its section and entry names in an IniFile;
 * values are dropped. iniParse cuts the text into lines and hands them to one Parser, which
 * carries the current section from line to line, so the lines must come in input order. The first
 * faulty line ends the parse with its number and reason in the error, and the names read before it
 * stay in the file.
 */
#include <string>
#include <string_view>
#include <unordered_map>

#include "ini_document.h"

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

std::string_view trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank byte exists here, so the second search finds one too: "  key " gives 4 - 2 + 1 =
    // 3 bytes.
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool isComment(std::string_view trimmed)
{
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

class Parser {
public:
    Parser(IniFile &file, IniParseError &error) : file_(file), error_(error) {}

    bool line(std::string_view text, int32_t number)
    {
        number_ = number;
        // Checked on the untrimmed line before its kind is known, so a NUL in a comment or a value
        // is refused too, and is reported ahead of a stray carriage return.
        if (text.find('\0') != std::string_view::npos)
            return fail("NUL byte in the line");
        if (text.find('\r') != std::string_view::npos)
            return fail("carriage return not followed by a line feed");
        const std::string_view trimmed = trim(text);
        if (isComment(trimmed))
            return true;
        if (trimmed.front() == '[')
            return sectionLine(trimmed);
        return entryLine(trimmed);
    }

private:
    IniFile &file_;
    IniParseError &error_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    int32_t number_ = 0;
    std::size_t section_ = kNoSection;

    bool fail(std::string reason)
    {
        error_.line = number_;
        error_.reason = std::move(reason);
        return false;
    }

    bool checkLength(std::string_view name, const char *what)
    {
        if (name.size() <= INI_NAME_MAX)
            return true;
        return fail(std::string(what) + " name is " + std::to_string(name.size()) +
                    " bytes long, more than " + std::to_string(INI_NAME_MAX));
    }

    bool sectionLine(std::string_view trimmed)
    {
        // The first ']' closes the name: "[a]b]" is refused for the "b]" left over, while "[a] ;
        // note" passes.
        const std::size_t close = trimmed.find(']');
        if (close == std::string_view::npos)
            return fail("section line without ']'");
        if (!isComment(trim(trimmed.substr(close + 1))))
            return fail("text after the ']' of a section line");
        const std::string_view name = trim(trimmed.substr(1, close - 1));
        if (!checkLength(name, "section"))
            return false;
        section_ = sectionNamed(name);
        return true;
    }

    bool entryLine(std::string_view trimmed)
    {
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos)
            return fail("line is neither a section, an entry with '=', nor a comment");
        const std::string_view name = trim(trimmed.substr(0, equals));
        if (!checkLength(name, "entry"))
            return false;
        // Entries ahead of any section line go into a section named "", which a later "[]" line
        // continues.
        if (section_ == kNoSection)
            section_ = sectionNamed({});
        file_.sections[section_].entries.emplace_back(name);
        return true;
    }

    // A section seen before is continued where it stands. Sections are
    // held by index: adding one may move them all.
    std::size_t sectionNamed(std::string_view name)
    {
        // The size is taken before the push below, so it is the index the new section will get;
        // for a known name it is ignored.
        const auto [it, added] = sectionIndex_.try_emplace(std::string(name), file_.sections.size());
        if (added)
            file_.sections.push_back({std::string(name), {}});
        return it->second;
    }
};

} // namespace

bool iniParse(std::string_view text, IniFile &file, IniParseError &error)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    Parser parser(file, error);
    int32_t number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a line feed makes a carriage return before it a line end.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!parser.line(line, number))
            return false;
        if (end == std::string_view::npos)
            break;
        // A final line feed leaves the text empty and ends the loop, so no extra line is counted.
        text.remove_prefix(end + 1);
        ++number;
    }
    return true;
}
