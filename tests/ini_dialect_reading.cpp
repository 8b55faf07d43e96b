// SPDX-License-Identifier: MIT
#include "ini_dialect_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace direrizi {
namespace {

// A value call's result, the buffer sized by a first call that writes
// nothing, as a caller that knows no size would make it.
template <class Call> Value valueBy(Call call)
{
    // With no buffer the call only tells the size, which includes the NUL: an empty value gives 1,
    // so 0 or less means that there is no text to fetch.
    const int32_t need = call(nullptr, 0);
    if (need <= 0)
        return {need, ""};
    // Filled with a byte other than NUL, as a call that forgot to write the NUL would otherwise
    // pass the check below.
    std::string text(static_cast<std::size_t>(need), '\x7f');
    const int32_t again = call(text.data(), need);
    EXPECT_EQ(again, need) << "a second call with the size asked for gave another size";
    EXPECT_EQ(text.back(), '\0') << "the value's NUL is missing";
    text.pop_back();
    return {need, text};
}

// Folds ASCII letters only and does not ask the locale, so bytes from 0x80 on stay as they are.
std::string folded(const std::string &name)
{
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

} // namespace

void PrintTo(const Value &v, std::ostream *out)
{
    *out << v.result << ":" << testing::PrintToString(v.text);
}

// Gives the pair that valueBy would return: ab becomes 3 and ab, an empty value 1 and no text, and
// a missing value INI_VALUE_NONE, which keeps the last two apart.
Value expectedValue(const std::optional<std::string> &value)
{
    if (!value)
        return {INI_VALUE_NONE, ""};
    return {static_cast<int32_t>(value->size() + 1), *value};
}

void PrintTo(const Entry &e, std::ostream *out)
{
    *out << testing::PrintToString(e.name);
    if (e.value)
        *out << "=" << testing::PrintToString(*e.value);
    else
        *out << " (no value)";
}

void PrintTo(const Section &s, std::ostream *out)
{
    *out << "[" << testing::PrintToString(s.name) << "]";
    for (const Entry &e : s.entries) {
        *out << " ";
        PrintTo(e, out);
    }
}

void PrintTo(const Line &l, std::ostream *out)
{
    *out << "line " << l.line << ": " << l.reason;
}

DialectOpen::DialectOpen(const std::string &text, uint32_t flags)
{
    // The object itself is the context, through which skip finds the list to add to. The open's
    // outcome is only stored in status_, so a test has to look at it before it reads on.
    const IniOptions options{flags, &DialectOpen::skip, this};
    status_ = iniFileOpenTextWith(text.data(), text.size(), "test.ini", &options, &ini_, &error_);
}

DialectOpen::~DialectOpen()
{
    // Runs whatever the status was, also after an open that failed.
    iniFileClose(ini_);
}

// Static, because the options take a plain function pointer, which cannot carry an object; the
// context brings it back.
void DialectOpen::skip(void *context, int32_t line, const char *reason)
{
    static_cast<DialectOpen *>(context)->skipped_.push_back({line, reason});
}

// Walks the entries inside the walk over sections, which relies on the seek and the entry cursor
// leaving the section cursor where it is. Sections and entries keep the order of the walks, and
// repeated names stay as entries of their own.
Reading DialectOpen::reading() const
{
    Reading all;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini_); iniObjectEOL(ini_) != 1; iniObjectNext(ini_)) {
        iniObject(ini_, name);
        // The name is stored here because the inner loop reuses the same buffer for entry names.
        Section section{name, {}};
        iniObjectSeek(ini_, name);
        for (iniPropertyFirst(ini_); iniPropertyEOL(ini_) != 1; iniPropertyNext(ini_)) {
            iniProperty(ini_, name);
            const Value v = valueBy([this](char *buffer, int32_t size) {
                return iniPropertyValue(ini_, buffer, size);
            });
            // Having no value is a proper answer; a result below that is a failure of the call, as
            // the cursor stands on an entry.
            EXPECT_GE(v.result, INI_VALUE_NONE)
                << "iniPropertyValue under the cursor at " << testing::PrintToString(name);
            section.entries.push_back(
                {name, v.result == INI_VALUE_NONE ? std::nullopt : std::optional(v.text)});
        }
        all.push_back(section);
    }
    return all;
}

Value DialectOpen::lookup(const std::string &section, const std::string &name) const
{
    return valueBy([&](char *buffer, int32_t size) {
        return iniValueLookup(ini_, section.c_str(), name.c_str(), buffer, size);
    });
}

// Checks the calls that go by name against the expected reading. A section that the file opens
// more than once must be a single Section there, since the measure and the last value are worked
// out from one Section's entries.
void expectLookupsAgree(const DialectOpen &open, const Reading &expected, bool ignoreCase)
{
    const auto same = [ignoreCase](const std::string &a, const std::string &b) {
        return ignoreCase ? folded(a) == folded(b) : a == b;
    };
    for (const Section &s : expected) {
        // Each name counts with its NUL, repeated names each time, and the values do not count.
        const int64_t measure = std::accumulate(
            s.entries.begin(), s.entries.end(), int64_t{0},
            [](int64_t sum, const Entry &e) { return sum + static_cast<int64_t>(e.name.size() + 1); });
        EXPECT_EQ(iniObjectSeek(open.handle(), s.name.c_str()), 1)
            << "seek [" << s.name << "]";
        EXPECT_EQ(iniObjectMeasure(open.handle(), s.name.c_str()), measure)
            << "measure [" << s.name << "]";
        for (const Entry &e : s.entries) {
            // The last entry of the same name decides. With a=1 and then A=2, both names must give
            // 2 when case is ignored, and otherwise each its own value. Starting from the entry
            // itself means that there is always one to compare with.
            const Entry *last = &e;
            for (const Entry &later : s.entries)
                if (same(later.name, e.name))
                    last = &later;
            EXPECT_EQ(open.lookup(s.name, e.name), expectedValue(last->value))
                << "lookup [" << s.name << "] " << e.name;
        }
    }
}

} // namespace direrizi
