// SPDX-License-Identifier: MIT
#include "ini_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <numeric>

namespace direrizi {
namespace {

// Checks what a text reads as against a row that states it once, for an open that keeps values and
// skips bad lines. expectReads is the way in: expectedUnder turns the row into what the given
// flags must yield, and expectOpen compares it with two opens of the text, one whole and one a
// byte at a time. An open that succeeds is then queried by name, through expectLookupsAgree and
// expectSeeks. The configuration functions build the flag sets that rows run under, and
// configurationName turns each set into part of a test's name.
constexpr uint32_t kFlagsOfAFormat[] = {INI_KEEP_VALUES, INI_BARE_NAMES, INI_IGNORE_CASE,
                                        INI_SKIP_BAD_LINES, INI_NOTES};

// Every combination, but INI_NOTES with INI_IGNORE_CASE: the notes are told
// as lines are read, and the case only where names are matched, so that
// the pair shows nothing that each does not show alone, and would cost
// the memcheck runs of the tables a quarter more.
std::vector<uint32_t> combinations(uint32_t with)
{
    // Each bit of pick stands for one flag of the array, so five flags give 32 picks; pick 5,
    // binary 101, adds INI_KEEP_VALUES and INI_IGNORE_CASE. The eight picks holding both INI_NOTES
    // and INI_IGNORE_CASE are dropped, which leaves 24 sets, the first of them with alone.
    std::vector<uint32_t> all;
    for (uint32_t pick = 0; pick < 1u << std::size(kFlagsOfAFormat); ++pick) {
        uint32_t flags = with;
        for (std::size_t i = 0; i < std::size(kFlagsOfAFormat); ++i)
            if ((pick >> i & 1u) != 0)
                flags |= kFlagsOfAFormat[i];
        if ((flags & (INI_NOTES | INI_IGNORE_CASE)) != (INI_NOTES | INI_IGNORE_CASE))
            all.push_back(flags);
    }
    return all;
}

std::string folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        // Compares with the ASCII range itself, so that the locale plays no part and bytes from
        // 0x80 up stay as they are.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return name;
}

std::string caseFlipped(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        // The cast keeps a negative char out of isalpha, where it would be undefined. The two
        // cases of an ASCII letter differ in bit 0x20 alone: 'A' is 0x41 and 'a' is 0x61.
        return std::isalpha(static_cast<unsigned char>(c)) != 0 ? static_cast<char>(c ^ 0x20)
                                                                : c;
    });
    return name;
}

bool reasonHas(const std::string &reason, const std::string &part)
{
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    return lower(reason).find(lower(part)) != std::string::npos;
}

bool matches(const std::string &reason, const std::string &expected, Reasons reasons)
{
    return reasons == Reasons::Exact ? reason == expected : reasonHas(reason, expected);
}

} // namespace

Dump dumped(const Reading &reading, uint32_t flags)
{
    Dump all;
    for (const Section &s : reading) {
        DumpedSection section{s.name, {}};
        // Without INI_KEEP_VALUES a bare name and a name with a value dump alike, both as
        // INI_VALUE_NOT_KEPT.
        for (const Entry &e : s.entries)
            section.entries.push_back(
                {e.name, hasFlag(flags, INI_KEEP_VALUES) ? expectedValue(e.value)
                                                     : Value{INI_VALUE_NOT_KEPT, ""}});
        all.push_back(section);
    }
    return all;
}

namespace {

int64_t measureOf(const Section &s)
{
    // Each entry counts its name's length and one more, whatever its value, and a repeated name
    // counts each time: "first" and "second" make 6 + 7 = 13. The int64_t start value makes the
    // whole sum 64 bits wide.
    return std::accumulate(s.entries.begin(), s.entries.end(), int64_t{0},
                           [](int64_t sum, const Entry &e) {
                               return sum + static_cast<int64_t>(e.name.size() + 1);
                           });
}

// The section name a git open keeps for a seek of name: its part before
// the first '.' lowercased, the subsection as it is.
std::string gitKept(const std::string &name)
{
    // "CORE.mAIN" gives "core.mAIN". Without a '.', substr takes the whole name and nothing is
    // appended.
    const std::size_t dot = name.find('.');
    return folded(name.substr(0, dot)) + (dot == std::string::npos ? "" : name.substr(dot));
}

// Seeks under another spelling: a section in another ASCII case is found
// under INI_IGNORE_CASE alone, in the git dialect when it differs before
// its first '.' alone, and a name that no section has is never.
void expectSeeks(IniHandle ini, const Reading &reading, uint32_t flags)
{
    const bool git = hasFlag(flags, INI_DIALECT_GIT);
    for (const Section &s : reading) {
        const std::string other = caseFlipped(s.name);
        // A name without letters flips to itself and would be no other spelling.
        if (other == s.name)
            continue;
        const std::string kept = git ? gitKept(other) : other;
        // The reading may hold the flipped name as a section of its own, as with [a] and [A] when
        // case counts. The seek must then succeed, and the measure must be that section's and not
        // that of s.
        const auto same = std::find_if(reading.begin(), reading.end(),
                                       [&](const Section &t) { return t.name == kept; });
        const bool found =
            (hasFlag(flags, INI_IGNORE_CASE) && !git) || same != reading.end();
        EXPECT_EQ(iniObjectSeek(ini, other.c_str()), found ? 1 : 0) << "seek [" << other << "]";
        EXPECT_EQ(iniObjectMeasure(ini, other.c_str()),
                  !found ? 0 : measureOf(same != reading.end() ? *same : s))
            << "measure [" << other << "]";
    }
    // The failed seek comes last on purpose: a handle still placed on a section sought before
    // could have entries for iniPropertyFirst to give.
    const char *none = "no such section \x7f";
    EXPECT_EQ(iniObjectSeek(ini, none), 0);
    EXPECT_EQ(iniObjectMeasure(ini, none), 0);
    EXPECT_EQ(iniPropertyFirst(ini), 0) << "a missing section has no entries";
}

void expectOpen(const OpenedWith &open, const Expected &e, Reasons reasons,
                const std::function<void(IniHandle)> &more)
{
    // ASSERT leaves the function when the counts differ, so that the loop below never indexes past
    // the end of told().
    ASSERT_EQ(open.told().size(), e.skipped.size()) << testing::PrintToString(open.told());
    for (std::size_t i = 0; i < e.skipped.size(); ++i) {
        EXPECT_EQ(open.told()[i].line, e.skipped[i].line);
        EXPECT_TRUE(matches(open.told()[i].reason, e.skipped[i].reason, reasons))
            << open.told()[i].reason << ", not " << e.skipped[i].reason;
    }
    // Notes are compared whole, even where reasons are matched by part.
    ASSERT_EQ(open.notes().size(), e.notes.size()) << testing::PrintToString(open.notes());
    for (std::size_t i = 0; i < e.notes.size(); ++i) {
        EXPECT_EQ(open.notes()[i].line, e.notes[i].line);
        EXPECT_EQ(open.notes()[i].reason, e.notes[i].reason);
    }
    // A failed open gives no handle, so this branch returns before anything that queries one.
    if (e.failure) {
        ASSERT_EQ(open.status(), INI_ERROR_SYNTAX) << shown(open.dump());
        EXPECT_EQ(open.handle(), nullptr);
        EXPECT_EQ(open.error().line, e.failure->line) << open.error().message;
        EXPECT_TRUE(matches(open.error().reason, e.failure->reason, reasons))
            << open.error().reason << ", not " << e.failure->reason;
        EXPECT_EQ("test.ini:" + std::to_string(e.failure->line) + ": " + open.error().reason,
                  open.error().message)
            << "the reason is the message's without the name and line";
        EXPECT_EQ(open.error().osError, 0) << "no system call failed";
        return;
    }
    ASSERT_EQ(open.status(), INI_OK) << open.error().message;
    EXPECT_EQ(open.dump(), dumped(e.reading, open.flags()));
    // expectLookupsAgree expects real values, which a handle that does not keep them cannot give.
    // The git dialect matches entry names whatever their case, with or without INI_IGNORE_CASE.
    if (open.has(INI_KEEP_VALUES))
        expectLookupsAgree(open.handle(), e.reading,
                           open.has(INI_IGNORE_CASE) || open.has(INI_DIALECT_GIT));
    expectSeeks(open.handle(), e.reading, open.flags());
    // more is empty by default, and calling an empty std::function throws.
    if (more)
        more(open.handle());
}

} // namespace


Value expectedValue(const std::optional<std::string> &value)
{
    if (!value)
        return {INI_VALUE_NONE, ""};
    // The result is the length plus one, so "abc" gives 4 and an empty value gives 1, which keeps
    // it apart from a bare name's INI_VALUE_NONE.
    return {static_cast<int32_t>(value->size() + 1), *value};
}

// googletest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print. PrintToString quotes the text and escapes unprintable bytes,
// which makes stray spaces and control bytes visible in a failure.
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

std::vector<uint32_t> defaultConfigurations()
{
    std::vector<uint32_t> all{kWithoutOptions};
    const std::vector<uint32_t> with = combinations(0);
    all.insert(all.end(), with.begin(), with.end());
    return all;
}

std::vector<uint32_t> pythonConfigurations()
{
    return combinations(INI_DIALECT_PYTHON);
}

std::vector<uint32_t> gitConfigurations()
{
    return combinations(INI_DIALECT_GIT);
}

std::string configurationName(uint32_t flags)
{
    // Compared whole before any bit is tested, since it marks an open without options and is not a
    // set of flags.
    if (flags == kWithoutOptions)
        return "without_options";
    // Words are joined in this order, so INI_NOTES with INI_DIALECT_PYTHON gives
    // "DIALECT_PYTHON_NOTES". A flag that configurations use must be listed here, or two sets
    // would share a name, and googletest requires the names of a suite's parameters to be unique.
    const std::pair<uint32_t, const char *> names[] = {
        {INI_DIALECT_PYTHON, "DIALECT_PYTHON"}, {INI_DIALECT_GIT, "DIALECT_GIT"},
        {INI_KEEP_VALUES, "KEEP_VALUES"},
        {INI_BARE_NAMES, "BARE_NAMES"},         {INI_IGNORE_CASE, "IGNORE_CASE"},
        {INI_SKIP_BAD_LINES, "SKIP_BAD_LINES"}, {INI_NOTES, "NOTES"}};
    std::string name;
    for (const auto &[flag, word] : names)
        if ((flags & flag) != 0)
            name += (name.empty() ? "" : "_") + std::string(word);
    return name.empty() ? "no_flags" : name;
}

Expected expectedUnder(const Expected &skipping, uint32_t flags)
{
    Expected e = skipping;
    if (!hasFlag(flags, INI_SKIP_BAD_LINES) && !e.skipped.empty()) {
        e.failure = e.skipped.front();
        e.skipped.clear();
    }
    // Merges into the first spelling, in order of first appearance: [A] x, [b] y, [a] z become [A]
    // x z, [b] y. Git is left out because its names are matched by its own rule, with the flag or
    // without it.
    if (hasFlag(flags, INI_IGNORE_CASE) && !hasFlag(flags, INI_DIALECT_GIT)) {
        Reading merged;
        for (const Section &s : e.reading) {
            auto first = std::find_if(merged.begin(), merged.end(), [&](const Section &m) {
                return folded(m.name) == folded(s.name);
            });
            if (first == merged.end())
                merged.push_back(s);
            else
                first->entries.insert(first->entries.end(), s.entries.begin(), s.entries.end());
        }
        e.reading = merged;
    }
    if (!hasFlag(flags, INI_NOTES) || hasFlag(flags, INI_DIALECT_PYTHON))
        e.notes.clear();
    // Must follow the step that may turn a skipped line into the failure. Notes at the failing
    // line or after it go too: with a failure at 4, notes at 2, 4 and 6 leave the one at 2.
    if (e.failure) {
        e.reading.clear();
        const int32_t at = e.failure->line;
        e.notes.erase(std::remove_if(e.notes.begin(), e.notes.end(),
                                     [at](const Line &n) { return n.line >= at; }),
                      e.notes.end());
    }
    return e;
}

void expectReads(const std::string &text, uint32_t flags, const Expected &skipping,
                 Reasons reasons, const std::function<void(IniHandle)> &more)
{
    const Expected e = expectedUnder(skipping, flags);
    {
        // The block ends this trace before the second open. An ASSERT that fails in expectOpen
        // returns from that function alone, so the open in pieces is still checked.
        SCOPED_TRACE("whole");
        expectOpen(OpenedWith(text, flags), e, reasons, more);
    }
    SCOPED_TRACE("in pieces of a byte");
    // With one byte a piece, a boundary falls between every two bytes, such as the two of a CR LF
    // pair.
    expectOpen(OpenedWith(InPieces{text, {1}}, flags), e, reasons, more);
}



void expectLookupsAgree(IniHandle ini, const Reading &expected, bool ignoreCase)
{
    const auto same = [ignoreCase](const std::string &a, const std::string &b) {
        return ignoreCase ? folded(a) == folded(b) : a == b;
    };
    for (const Section &s : expected) {
        EXPECT_EQ(iniObjectSeek(ini, s.name.c_str()), 1) << "seek [" << s.name << "]";
        EXPECT_EQ(iniObjectMeasure(ini, s.name.c_str()), measureOf(s))
            << "measure [" << s.name << "]";
        for (const Entry &e : s.entries) {
            // The scan covers the whole section, so the last match wins from wherever it starts.
            // For k=1, K=2, k=3 each lookup expects 3 when case is ignored; otherwise K expects 2
            // and k expects 3.
            const Entry *last = &e;
            for (const Entry &later : s.entries)
                if (same(later.name, e.name))
                    last = &later;
            EXPECT_EQ(lookedUp(ini, s.name, e.name), expectedValue(last->value))
                << "lookup [" << s.name << "] " << e.name;
        }
    }
}

} // namespace direrizi
