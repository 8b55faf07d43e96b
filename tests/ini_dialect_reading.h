// SPDX-License-Identifier: MIT
// What a handle opened with options gives, as plain data: its sections in
// walk order, each entry with its value as the cursor reads it, and the
// lines the open skipped or failed at. The dialect table and the fixtures
// state what a text must give in these terms.
#ifndef INI_DIALECT_READING_H
#define INI_DIALECT_READING_H

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <direrizi/ini_file.h>

namespace direrizi {

// A value as the value calls give it: their result and the text written.
// An entry with no value is {INI_VALUE_NONE, ""}; an empty value {1, ""}.
struct Value {
    int32_t result;
    std::string text;

    bool operator==(const Value &o) const { return result == o.result && text == o.text; }
};

void PrintTo(const Value &v, std::ostream *out);

// What the value calls must give for a value, or for no value (nullopt).
Value expectedValue(const std::optional<std::string> &value);

struct Entry {
    std::string name;
    std::optional<std::string> value; // nullopt: a bare name

    bool operator==(const Entry &o) const { return name == o.name && value == o.value; }
};

struct Section {
    std::string name;
    std::vector<Entry> entries;

    bool operator==(const Section &o) const { return name == o.name && entries == o.entries; }
};

using Reading = std::vector<Section>;

void PrintTo(const Entry &e, std::ostream *out);
void PrintTo(const Section &s, std::ostream *out);

// A line skipped or failed at, with its reason.
struct Line {
    int32_t line;
    std::string reason;
};

void PrintTo(const Line &l, std::ostream *out);

// An open of text named test.ini with the given flags, its skipped lines
// gathered; the handle is closed with it.
class DialectOpen {
public:
    DialectOpen(const std::string &text, uint32_t flags);
    ~DialectOpen();
    DialectOpen(const DialectOpen &) = delete;
    DialectOpen &operator=(const DialectOpen &) = delete;

    IniStatus status() const { return status_; }
    const IniError &error() const { return error_; }
    const std::vector<Line> &skipped() const { return skipped_; }
    IniHandle handle() const { return ini_; }

    // Every section in walk order, and every entry under it through the
    // property cursor, with iniPropertyValue's value. A value call that
    // gives anything but a value or INI_VALUE_NONE there fails the test.
    Reading reading() const;

    // iniValueLookup's value, read with a buffer of the size it asks for.
    Value lookup(const std::string &section, const std::string &name) const;

private:
    static void skip(void *context, int32_t line, const char *reason);

    IniHandle ini_ = nullptr;
    IniError error_{};
    std::vector<Line> skipped_;
    IniStatus status_;
};

// Checks what the handle's seek, measure and lookup give against the
// reading it must give: every section found and measured, every name's
// last value looked up, matched whatever their ASCII case when ignoreCase.
void expectLookupsAgree(const DialectOpen &open, const Reading &expected, bool ignoreCase);

} // namespace direrizi

#endif
