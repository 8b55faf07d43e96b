// SPDX-License-Identifier: MIT
// The open with options and the value calls, as ini_file.h states them:
// the value buffer's bounds, the statuses, which repeat a lookup gives,
// cursors left alone, names matched whatever their case, the skipped lines
// told, unknown flags refused, and the default format read alike by both
// parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "ini_test_support.h"
#include "utf16_text.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

// A handle opened from text named test.ini with options, closed with it.
struct OpenedWith {
    IniHandle ini = nullptr;
    IniError error{};
    IniStatus status;

    OpenedWith(const std::string &text, const IniOptions &options)
        : status(iniFileOpenTextWith(text.data(), text.size(), "test.ini", &options, &ini,
                                     &error))
    {
    }
    OpenedWith(const std::string &text, uint32_t flags)
        : OpenedWith(text, IniOptions{flags, nullptr, nullptr})
    {
    }
    ~OpenedWith() { iniFileClose(ini); }
    OpenedWith(const OpenedWith &) = delete;
    OpenedWith &operator=(const OpenedWith &) = delete;
};

// The value under the cursor, or the status as text.
std::string valueHere(IniHandle ini)
{
    const int32_t need = iniPropertyValue(ini, nullptr, 0);
    if (need <= 0)
        return "(" + std::to_string(need) + ")";
    std::string value(static_cast<std::size_t>(need), 'x');
    EXPECT_EQ(iniPropertyValue(ini, &value[0], need), need);
    EXPECT_EQ(value.back(), '\0');
    value.pop_back();
    return value;
}

std::string lookedUp(IniHandle ini, const char *section, const char *name)
{
    const int32_t need = iniValueLookup(ini, section, name, nullptr, 0);
    if (need <= 0)
        return "(" + std::to_string(need) + ")";
    std::string value(static_cast<std::size_t>(need), 'x');
    EXPECT_EQ(iniValueLookup(ini, section, name, &value[0], need), need);
    value.pop_back();
    return value;
}

// Every section, entry and value of a handle, in order, in one string.
std::string withValues(IniHandle ini)
{
    std::string all;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        all += "["s + name + "]";
        iniObjectSeek(ini, name);
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, name);
            all += " "s + name + "=" + valueHere(ini);
        }
    }
    return all;
}

std::string withValues(const std::string &text, uint32_t flags)
{
    const OpenedWith f(text, flags);
    return f.status == INI_OK ? withValues(f.ini) : f.error.message;
}

// The value calls' buffer contract, for one call and one valueSize:
// what the buffer holds after it (bytes past valueSize left as they were)
// and what it returns.
struct BufferCase {
    const char *behaviour;
    int32_t valueSize;
    std::string written; // the first valueSize bytes of the buffer after the call
    int32_t result;
};

void PrintTo(const BufferCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

// The value "abc" needs 4 bytes.
const BufferCase bufferCases[] = {
    {"size 0 writes nothing", 0, "", 4},
    {"a negative size writes nothing", -1, "", 4},
    {"size 1 holds only the NUL", 1, "\0"s, 4},
    {"one byte short cuts the last byte", 3, "ab\0"s, 4},
    {"the size needed holds it whole", 4, "abc\0"s, 4},
    {"one byte more leaves the last byte alone", 5, "abc\0"s "#"s, 4},
};

class ValueBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(ValueBuffer, HoldsWhatFitsBeforeANulAndTellsTheSizeNeeded)
{
    const BufferCase &c = GetParam();
    const OpenedWith f("[s]\nk = abc\n", INI_KEEP_VALUES);
    ASSERT_EQ(f.status, INI_OK) << f.error.message;
    ASSERT_EQ(iniObjectSeek(f.ini, "s"), 1);
    const std::size_t shown = c.valueSize > 0 ? static_cast<std::size_t>(c.valueSize) : 0;
    using Call = std::function<int32_t(char *, int32_t)>;
    const std::pair<const char *, Call> calls[] = {
        {"iniPropertyValue", [&](char *v, int32_t n) { return iniPropertyValue(f.ini, v, n); }},
        {"iniValueLookup",
         [&](char *v, int32_t n) { return iniValueLookup(f.ini, "s", "k", v, n); }},
    };
    for (const auto &[name, call] : calls) {
        std::string buffer(16, '#');
        EXPECT_EQ(call(&buffer[0], c.valueSize), c.result) << name;
        EXPECT_EQ(buffer.substr(0, shown), c.written) << name;
        EXPECT_EQ(buffer.substr(shown), std::string(16 - shown, '#'))
            << name << " wrote past valueSize";
        // With nothing to write, no buffer is needed.
        if (c.valueSize <= 0) {
            EXPECT_EQ(call(nullptr, c.valueSize), c.result) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ValueBuffer, ::testing::ValuesIn(bufferCases), ByBehaviour());

// An entry with no value, no entry at all and a handle without values are
// told apart from one another and from an empty value, which needs 1 byte;
// each writes an empty text.
TEST(ValueStatus, NoValueMissingAndNotKeptAreToldApartFromAnEmptyValue)
{
    const std::string text = "[s]\nempty =\nbare\n";
    const OpenedWith kept(text, INI_KEEP_VALUES | INI_BARE_NAMES);
    const OpenedWith names(text, INI_BARE_NAMES);
    ASSERT_EQ(kept.status, INI_OK) << kept.error.message;
    ASSERT_EQ(names.status, INI_OK) << names.error.message;
    const struct {
        const char *behaviour;
        IniHandle ini;
        const char *section;
        const char *name;
        int32_t result;
    } cases[] = {
        {"an empty value", kept.ini, "s", "empty", 1},
        {"a bare name", kept.ini, "s", "bare", INI_VALUE_NONE},
        {"no such name", kept.ini, "s", "other", INI_VALUE_MISSING},
        {"no such section", kept.ini, "t", "empty", INI_VALUE_MISSING},
        {"a handle without values", names.ini, "s", "empty", INI_VALUE_NOT_KEPT},
    };
    for (const auto &c : cases) {
        char buffer[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(iniValueLookup(c.ini, c.section, c.name, buffer, sizeof buffer), c.result)
            << c.behaviour;
        EXPECT_EQ(buffer[0], '\0') << c.behaviour;
        EXPECT_EQ(buffer[1], '#') << c.behaviour;
    }

    // The cursor: before any seek, on each entry, and past the end.
    EXPECT_EQ(iniPropertyValue(kept.ini, nullptr, 0), INI_VALUE_MISSING);
    ASSERT_EQ(iniObjectSeek(kept.ini, "s"), 1);
    EXPECT_EQ(iniPropertyValue(kept.ini, nullptr, 0), 1);
    iniPropertyNext(kept.ini);
    EXPECT_EQ(iniPropertyValue(kept.ini, nullptr, 0), INI_VALUE_NONE);
    iniPropertyNext(kept.ini);
    ASSERT_EQ(iniPropertyEOL(kept.ini), 1);
    EXPECT_EQ(iniPropertyValue(kept.ini, nullptr, 0), INI_VALUE_MISSING);
    ASSERT_EQ(iniObjectSeek(names.ini, "s"), 1);
    EXPECT_EQ(iniPropertyValue(names.ini, nullptr, 0), INI_VALUE_NOT_KEPT);
}

// What a value is, in the default format: the text after the first '=',
// blanks around it trimmed, a comment sign kept; in UTF-16 input, UTF-8.
TEST(DefaultValues, AreTheTrimmedTextAfterTheFirstEquals)
{
    const std::string text = "k = v ; not a comment\n[s]\n"
                             " a\t=\t1 = 2 \t\n"
                             "b=\n"
                             "c=#x\r\n"
                             "d = \xC3\xA4\n";
    const std::string expected = "[] k=v ; not a comment[s] a=1 = 2 b= c=#x d=\xC3\xA4";
    EXPECT_EQ(withValues(text, INI_KEEP_VALUES), expected);
    for (const Utf16Order order : {Utf16Order::Little, Utf16Order::Big})
        EXPECT_EQ(withValues(markedUtf16(text, order), INI_KEEP_VALUES), expected);
}

// A name that repeats is walked in file order, each with its value; the
// lookup gives the last, even when the section's later runs hold it.
TEST(ValueLookup, GivesTheLastRepeatAcrossTheSectionsRuns)
{
    const OpenedWith f("[s]\nk=1\nk=2\n[t]\nk=t\n[s]\nj=0\nk=3\n[t]\n", INI_KEEP_VALUES);
    ASSERT_EQ(f.status, INI_OK) << f.error.message;
    EXPECT_EQ(withValues(f.ini), "[s] k=1 k=2 j=0 k=3[t] k=t");
    EXPECT_EQ(lookedUp(f.ini, "s", "k"), "3");
    EXPECT_EQ(lookedUp(f.ini, "t", "k"), "t");
    EXPECT_EQ(lookedUp(f.ini, "s", "j"), "0");
}

// Neither value call moves the section walk, the current object or the
// property cursor, whatever it looks up or finds: before each call the walk
// is on t and the cursor on s's second entry, and after it a walk of the
// current object still begins in s, as a lookup that set it would not.
TEST(ValueCalls, MoveNoCursor)
{
    const OpenedWith f("[s]\na=1\nb=2\n[t]\nc=3\n[u]\n", INI_KEEP_VALUES);
    ASSERT_EQ(f.status, INI_OK) << f.error.message;
    struct Call {
        const char *behaviour;
        std::function<int32_t(char *, int32_t)> call;
        int32_t result;
    };
    const auto lookup = [&f](const char *section, const char *name) {
        return [&f, section, name](char *buffer, int32_t size) {
            return iniValueLookup(f.ini, section, name, buffer, size);
        };
    };
    const Call calls[] = {
        {"a lookup found in another section", lookup("t", "c"), 2},
        {"a lookup found in the current section", lookup("s", "a"), 2},
        {"a lookup of a name another section lacks", lookup("t", "a"), INI_VALUE_MISSING},
        {"a lookup in a section with no entries", lookup("u", "a"), INI_VALUE_MISSING},
        {"a lookup in no such section", lookup("v", "a"), INI_VALUE_MISSING},
        {"the value under the cursor",
         [&f](char *buffer, int32_t size) { return iniPropertyValue(f.ini, buffer, size); }, 2},
    };
    char name[INI_NAME_MAX + 1];
    for (const Call &c : calls) {
        SCOPED_TRACE(c.behaviour);
        iniObjectFirst(f.ini);
        iniObjectNext(f.ini); // the walk on t
        ASSERT_EQ(iniObjectSeek(f.ini, "s"), 1);
        iniPropertyNext(f.ini); // the cursor on b
        char buffer[8];
        EXPECT_EQ(c.call(buffer, sizeof buffer), c.result);
        EXPECT_EQ(valueHere(f.ini), "2") << "the value under the cursor after the call";
        iniProperty(f.ini, name);
        EXPECT_STREQ(name, "b") << "the property cursor after the call";
        iniObject(f.ini, name);
        EXPECT_STREQ(name, "t") << "the section walk after the call";
        iniPropertyFirst(f.ini);
        iniProperty(f.ini, name);
        EXPECT_STREQ(name, "a") << "a walk after the call begins in the current object, s";
        iniObjectNext(f.ini);
        iniObject(f.ini, name);
        EXPECT_STREQ(name, "u") << "the section walk goes on from t";
    }
}

// A value far longer than a read or a store's chunk, on one line and over
// many, is kept whole from a file read in pieces.
TEST(LongValues, AreKeptWholeAcrossReadsAndChunks)
{
    const std::string oneLine(3 << 20, 'v');
    std::string lines;
    std::string joined;
    for (int i = 0; i < 20000; ++i) {
        const std::string part = std::to_string(i) + std::string(100, 'w');
        lines += "  " + part + "\n";
        joined += "\n" + part;
    }
    // The blank lines after the last part are no part of the value.
    const std::string text =
        "[s]\nlong = " + oneLine + "\nmany =\n" + lines + "\n  \n\t\nafter = 1\n";
    TempFile file(text);
    const IniOptions options{INI_KEEP_VALUES | INI_DIALECT_PYTHON, nullptr, nullptr};
    IniHandle ini = nullptr;
    IniError error{};
    ASSERT_EQ(iniFileOpenWith(file.path(), &options, &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(lookedUp(ini, "s", "long"), oneLine);
    EXPECT_EQ(lookedUp(ini, "s", "many"), joined);
    EXPECT_EQ(lookedUp(ini, "s", "after"), "1");
    iniFileClose(ini);
}

// Under INI_IGNORE_CASE, sections that differ in ASCII case are one, named
// as first written, and seek, measure and lookup find names whatever their
// case; other bytes are matched as they are. Without it, case matters.
TEST(IgnoreCase, MatchesAsciiCaseOnlyAndMergesSections)
{
    const std::string text = "[Files]\nName=1\n[FILES]\nother=2\n[\xC3\x84]\n[\xC3\xA4]\n"
                             "[files ZZ]\nNAME=3\n";
    const OpenedWith folded(text, INI_IGNORE_CASE | INI_KEEP_VALUES);
    ASSERT_EQ(folded.status, INI_OK) << folded.error.message;
    EXPECT_EQ(sectionsOf(folded.ini), (Names{"Files", "\xC3\x84", "\xC3\xA4", "files ZZ"}));
    EXPECT_EQ(iniObjectSeek(folded.ini, "fILES"), 1);
    EXPECT_EQ(entriesOf(folded.ini, "files"), (Names{"Name", "other"}));
    EXPECT_EQ(iniObjectMeasure(folded.ini, "FILES"), 11);
    EXPECT_EQ(lookedUp(folded.ini, "fIlEs", "nAmE"), "1");
    EXPECT_EQ(lookedUp(folded.ini, "FILES zz", "name"), "3");
    EXPECT_EQ(iniObjectSeek(folded.ini, "files z"), 0);
    EXPECT_EQ(iniObjectSeek(folded.ini, "\xC3\xA4"), 1);

    const OpenedWith exact(text, INI_KEEP_VALUES);
    ASSERT_EQ(exact.status, INI_OK) << exact.error.message;
    EXPECT_EQ(sectionsOf(exact.ini).size(), 5U);
    EXPECT_EQ(iniObjectSeek(exact.ini, "files"), 0);
    EXPECT_EQ(iniObjectMeasure(exact.ini, "FILES"), 6);
    EXPECT_EQ(lookedUp(exact.ini, "Files", "name"), "(-1)");
}

// Sections that differ only in case, many enough that the index's buckets
// double several times, stay one each and are all found.
TEST(IgnoreCase, HoldsAcrossTheIndexGrowing)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "[Section" + std::to_string(i) + "]\nk=1\n[SECTION" + std::to_string(i) +
                "]\nk=2\n";
    const OpenedWith f(text, INI_IGNORE_CASE);
    ASSERT_EQ(f.status, INI_OK) << f.error.message;
    EXPECT_EQ(sectionsOf(f.ini).size(), 3000U);
    for (int i = 0; i < 3000; i += 7)
        EXPECT_EQ(iniObjectMeasure(f.ini, ("section" + std::to_string(i)).c_str()), 4) << i;
}

using Told = std::vector<std::pair<int32_t, std::string>>;

void tell(void *context, int32_t line, const char *reason)
{
    static_cast<Told *>(context)->emplace_back(line, reason);
}

// Each kind of bad line of each dialect is skipped and told, in file
// order, with the reason a strict open gives; the good lines around them
// are read.
TEST(SkipBadLines, TellsEachLineAndItsReasonAndReadsOn)
{
    const std::string tooLong(INI_NAME_MAX + 1, 'n');
    const std::string tooLongReason =
        " name is " + std::to_string(INI_NAME_MAX + 1) + " bytes long, more than " +
        std::to_string(INI_NAME_MAX);
    const struct {
        const char *dialect;
        uint32_t flags;
        std::string text;
        Told told;
        std::string read;
    } cases[] = {
        {"default", 0,
         "[s]\na=1\nno equals\n[t\n[u] x\n" + tooLong + "=1\n[" + tooLong + "]\nb=2\rc\nc=3\n",
         {{3, "line is neither a section, an entry with '=', nor a comment"},
          {4, "section line without ']'"},
          {5, "text after the ']' of a section line"},
          {6, "entry" + tooLongReason},
          {7, "section" + tooLongReason},
          {8, "carriage return not followed by a line feed"}},
         "[s] a=1 c=3"},
        {"python", INI_DIALECT_PYTHON,
         "k=0\n[s]\na=1\nno separator\n  more\n= 2\n  deeper\n" + tooLong +
             "=1\n  part of it\nc: 3\n",
         {{1, "entry before the first section line"},
          {4, "line is neither a section, an entry with '=' or ':', nor a comment"},
          {6, "entry with an empty name"},
          {7, "line is neither a section, an entry with '=' or ':', nor a comment"},
          {8, "entry" + tooLongReason}},
         "[s] a=1\nmore c=3"},
        {"python with bare names", INI_DIALECT_PYTHON | INI_BARE_NAMES,
         "[s]\nb\n  deeper\nc:3\n",
         {{3, "line indented deeper than an entry with no value, which no value can go on"}},
         "[s] b=(0) c=3"},
    };
    for (const auto &c : cases) {
        Told told;
        const IniOptions options{c.flags | INI_SKIP_BAD_LINES | INI_KEEP_VALUES, tell, &told};
        const OpenedWith f(c.text, options);
        ASSERT_EQ(f.status, INI_OK) << c.dialect << ": " << f.error.message;
        EXPECT_EQ(told, c.told) << c.dialect;
        EXPECT_EQ(withValues(f.ini), c.read) << c.dialect;
        // Without the option, the first of them fails the open (the
        // default format's through the default open).
        const OpenedWith strict(c.text, c.flags);
        EXPECT_EQ(strict.status, INI_ERROR_SYNTAX) << c.dialect;
        EXPECT_EQ(strict.error.line, c.told.front().first) << c.dialect;
        EXPECT_EQ(strict.error.reason, c.told.front().second) << c.dialect;
        // Nobody need listen.
        const OpenedWith unheard(c.text, IniOptions{c.flags | INI_SKIP_BAD_LINES, nullptr, nullptr});
        EXPECT_EQ(unheard.status, INI_OK) << c.dialect;
    }
}

// A NUL, a fault of the encoding and the limits still end a lenient open,
// at their line; the lines told before stay told.
TEST(SkipBadLines, StillEndsTheOpenAtANulOrAnEncodingFault)
{
    const struct {
        const char *behaviour;
        std::string text;
        int32_t line;
        const char *reason;
    } cases[] = {
        {"a NUL", "[s]\nbad\nk=1\nx\0=2\nbad\n"s, 4, "NUL byte in the line"},
        {"an unpaired surrogate",
         markedUtf16("[s]\nbad\nk=1\n", Utf16Order::Little) + utf16Unit(0xD800, Utf16Order::Little) +
             utf16("=2\nbad\n", Utf16Order::Little),
         4, "unpaired surrogate in UTF-16 input"},
    };
    for (const auto &c : cases) {
        for (const uint32_t dialect : {0U, unsigned{INI_DIALECT_PYTHON}}) {
            Told told;
            const OpenedWith f(c.text, IniOptions{dialect | INI_SKIP_BAD_LINES, tell, &told});
            EXPECT_EQ(f.status, INI_ERROR_SYNTAX) << c.behaviour;
            EXPECT_EQ(f.ini, nullptr) << c.behaviour;
            EXPECT_EQ(f.error.line, c.line) << c.behaviour;
            EXPECT_STREQ(f.error.reason, c.reason) << c.behaviour;
            ASSERT_EQ(told.size(), 1U) << c.behaviour;
            EXPECT_EQ(told[0].first, 2) << c.behaviour;
        }
    }
}

// Flags this library does not know fail every open before it reads, with
// the bits named, and no line or OS error.
TEST(UnknownFlags, FailEachOpenWithTheBitsNamed)
{
    const IniOptions options{INI_KEEP_VALUES | 0x20U | 0x80000000U, nullptr, nullptr};
    const char *reason = "options hold flags this library does not know: 0x80000020";
    using Open = std::function<IniStatus(IniHandle *, IniError *)>;
    const std::pair<std::string, Open> opens[] = {
        {"test.ini",
         [&](IniHandle *ini, IniError *error) {
             return iniFileOpenTextWith("[s]\n", 4, "test.ini", &options, ini, error);
         }},
        {"/no/such/file.ini",
         [&](IniHandle *ini, IniError *error) {
             return iniFileOpenWith("/no/such/file.ini", &options, ini, error);
         }},
        {"closed", [&](IniHandle *ini, IniError *error) {
             return iniFileOpenFdWith(-1, "closed", &options, ini, error);
         }},
    };
    for (const auto &[name, open] : opens) {
        Opened other("[s]\n");
        IniHandle ini = other.ini; // left NULL
        IniError error;
        std::memset(&error, 'x', sizeof error);
        EXPECT_EQ(open(&ini, &error), INI_ERROR_OPTIONS) << name;
        EXPECT_EQ(ini, nullptr) << name;
        EXPECT_EQ(error.line, 0) << name;
        EXPECT_EQ(error.osError, 0) << name;
        EXPECT_STREQ(error.reason, reason) << name;
        EXPECT_EQ(std::string(error.message), name + ": " + reason);
    }
    // No options at all are the default open.
    IniHandle ini = nullptr;
    EXPECT_EQ(iniFileOpenTextWith("[s]\nk=1\n", 8, "t", nullptr, &ini, nullptr), INI_OK);
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    EXPECT_EQ(iniPropertyValue(ini, nullptr, 0), INI_VALUE_NOT_KEPT);
    iniFileClose(ini);
}

// The default format refuses a line with no '='; when the line is indented
// deeper than the entry line before it (blank and comment lines between
// it and that line), as a value's next line is, the reason says which
// dialect reads such values. Both parsers, the default open's and the one
// with options, word it alike, however the input is cut.
TEST(ContinuationHint, IsGivenForALineDeeperThanTheEntryBefore)
{
    const std::string plain = "line is neither a section, an entry with '=', nor a comment";
    const std::string hint =
        plain + "; a value over several lines needs the python dialect (INI_DIALECT_PYTHON)";
    const struct {
        const char *behaviour;
        std::string text;
        std::string reason;
    } cases[] = {
        {"deeper than the entry", "[s]\nk = v\n  more\n", hint},
        {"a space deeper than the entry", "[s]\nk = v\n more\n", hint},
        {"a tab deeper", "[s]\n  k = v\n  \tmore\n", hint},
        {"deeper past a comment and a blank line", "[s]\nk = v\n; c\n\n    more\n", hint},
        {"as deep as the entry", "[s]\n  k = v\n  more\n", plain},
        {"less deep than the entry", "[s]\n    k = v\n  more\n", plain},
        {"after a section line", "[s]\n  [t]\n    more\n", plain},
        {"with no entry before", "    more\n", plain},
    };
    for (const auto &c : cases) {
        const std::string expected = "test.ini:" +
                                     std::to_string(std::count(c.text.begin(), c.text.end(), '\n')) +
                                     ": " + c.reason;
        EXPECT_EQ(fromText(c.text), expected) << c.behaviour;
        EXPECT_EQ(inPieces(c.text, 1), expected) << c.behaviour;
        EXPECT_EQ(withValues(c.text, INI_KEEP_VALUES), expected) << c.behaviour;
    }
}

// The open with options reads the default format as the default open does:
// the same sections, names and first fault, whole or a byte at a time, on
// inputs strung from the tokens that the rules turn on.
TEST(TwoParsers, TheOpenWithValuesReadsTheDefaultFormatAsTheDefaultOpen)
{
    const std::string tokens[] = {
        "k", "ab", " ", "\t", "=", " = ", "[", "]", ";", "#", "\n", "\n", "\n", "\r\n", "\r",
        "\0"s, "\xEF\xBB\xBF", "\xC3\xA4", "[s]\n", "k=v\n", "[ t ]", "  ",
        std::string(INI_NAME_MAX, 'n'), std::string(INI_NAME_MAX + 1, 'n')};
    const IniOptions options{INI_KEEP_VALUES, nullptr, nullptr};
    std::mt19937 random(26); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs each run
    for (int n = 0; n < 3000; ++n) {
        std::string in;
        for (auto count = random() % 40; count > 0; --count)
            in += tokens[random() % std::size(tokens)];
        const std::string expected = fromText(in);
        IniHandle ini = nullptr;
        IniError error{};
        const IniStatus status =
            iniFileOpenTextWith(in.data(), in.size(), "test.ini", &options, &ini, &error);
        ASSERT_EQ(summary(status, ini, error), expected) << testing::PrintToString(in);
        std::string failure;
        ini = openInPieces(in, 1, options, failure);
        const std::string whole = withValues(in, INI_KEEP_VALUES);
        ASSERT_EQ(ini == nullptr ? failure : withValues(ini), whole) << testing::PrintToString(in);
        iniFileClose(ini);
    }
}

// The python dialect's values read alike however the input is cut: fed a
// byte at a time, every line is gathered and made its record where it
// lies, its value grown by the lines that go on with it, blank lines taken
// back at its end, while fed whole nearly every line is read from the
// stretch. The tokens are those its rules turn on: indentation, blank
// lines, both separators, sections, comments and names at the limit.
TEST(TwoParsers, ThePythonDialectReadsAlikeWholeAndInPieces)
{
    const std::string tokens[] = {
        "k", "ab", " ", "\t", "\x0B", "=", ":", " = ", ": ", "[", "]", ";", "#", "\n", "\n",
        "\n", "\n\n\n", "\r\n", "[s]\n", "k=v\n", "  go on\n", "    deeper\n", "[ t ]\n",
        "  ", std::string(INI_NAME_MAX, 'n'), std::string(INI_NAME_MAX + 1, 'n'),
        std::string(300, 'v')};
    const uint32_t flagSets[] = {INI_DIALECT_PYTHON | INI_KEEP_VALUES,
                                 INI_DIALECT_PYTHON | INI_KEEP_VALUES | INI_BARE_NAMES |
                                     INI_SKIP_BAD_LINES,
                                 INI_DIALECT_PYTHON | INI_SKIP_BAD_LINES};
    std::mt19937 random(27); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs each run
    for (int n = 0; n < 3000; ++n) {
        std::string in = "[s]\n";
        for (auto count = random() % 40; count > 0; --count)
            in += tokens[random() % std::size(tokens)];
        const uint32_t flags = flagSets[static_cast<std::size_t>(n) % std::size(flagSets)];
        const IniOptions options{flags, nullptr, nullptr};
        const std::string whole = withValues(in, flags);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}}) {
            std::string failure;
            IniHandle ini = openInPieces(in, piece, options, failure);
            ASSERT_EQ(ini == nullptr ? failure : withValues(ini), whole)
                << "pieces of " << piece << ", flags " << flags << ": "
                << testing::PrintToString(in);
            iniFileClose(ini);
        }
    }
}

// A line that ends at its '=' has an empty value however the input is cut:
// read a byte at a time, it lies where a longer line, skipped, lay before
// it, and nothing past its end is read.
TEST(DefaultValues, AreEmptyForALineThatEndsAtItsEquals)
{
    const IniOptions options{INI_KEEP_VALUES | INI_SKIP_BAD_LINES, nullptr, nullptr};
    for (const char *text : {"[s]\nzz zzzzz\nk=", "[s]\nzz zzzzz\nk=\n", "[s]\nz\tzzzz\nk =\n"}) {
        std::string failure;
        IniHandle ini = openInPieces(text, 1, options, failure);
        ASSERT_NE(ini, nullptr) << failure;
        EXPECT_EQ(withValues(ini), "[s] k=") << testing::PrintToString(text);
        iniFileClose(ini);
    }
}

// A line read a byte at a time becomes its record where it was gathered,
// which may be a few bytes longer than the line: a bare name's, the most,
// has its NUL and a value length besides. Lines before it of every length
// put its end at each byte near a chunk's end, where it must still fit.
TEST(TwoParsers, ABareNameReadAByteAtATimeFitsWhereItWasGathered)
{
    const IniOptions options{INI_KEEP_VALUES | INI_BARE_NAMES, nullptr, nullptr};
    std::string entries = "[s]\n";
    for (int i = 0; i < 575; ++i)
        entries += "a=b\n";
    for (std::size_t filler = 0; filler <= 60; ++filler) {
        const std::string text = entries + "v=" + std::string(filler, 'x') + "\nbare\nz=1\n";
        const std::string whole = withValues(text, options.flags);
        std::string failure;
        IniHandle ini = openInPieces(text, 1, options, failure);
        ASSERT_NE(ini, nullptr) << failure;
        EXPECT_EQ(withValues(ini), whole) << "a value of " << filler << " bytes before";
        iniFileClose(ini);
    }
}

// A CR that ends the input, with no line feed after it, is stray in every
// open, as in the default one: the last line is read as it came.
TEST(LastLine, EndingInACarriageReturnIsRefusedByEveryOpen)
{
    const std::string text = "[s]\nk=1\r";
    const std::string expected = fromText(text);
    EXPECT_EQ(expected, "test.ini:2: carriage return not followed by a line feed");
    for (const uint32_t flags : {INI_KEEP_VALUES, INI_BARE_NAMES, INI_DIALECT_PYTHON,
                                 INI_DIALECT_PYTHON | INI_KEEP_VALUES}) {
        EXPECT_EQ(withValues(text, flags), expected) << "flags " << flags;
        std::string failure;
        IniHandle ini = openInPieces(text, 1, {flags, nullptr, nullptr}, failure);
        EXPECT_EQ(ini, nullptr);
        EXPECT_EQ(failure, expected) << "flags " << flags << ", a byte at a time";
        iniFileClose(ini);
    }
}

} // namespace
