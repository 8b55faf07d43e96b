// SPDX-License-Identifier: MIT
// The open with options and the value calls, as ini_file.h states them:
// the value buffer's bounds, the statuses, which repeat a lookup gives,
// cursors left alone, names matched whatever their case, the skipped lines
// told, unknown flags refused, and the default format read alike by both
// parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Every section, entry and value of a handle, or the open's message.
std::string withValues(const std::string &text, uint32_t flags)
{
    return OpenedWith(text, flags).outcome();
}

// A random text for the tables below that read one text two ways: head,
// then up to 39 tokens drawn from tokens.
template <std::size_t kTokens>
std::string drawnText(std::mt19937 &random, const std::string (&tokens)[kTokens],
                      const std::string &head)
{
    std::string text = head;
    for (auto count = random() % 40; count > 0; --count)
        text += tokens[random() % kTokens];
    return text;
}

// The same with the values left out, as an open of names alone gives it.
std::string namesOf(const OpenedWith &open)
{
    if (open.status() != INI_OK)
        return open.error().message;
    Dump names = open.dump();
    for (DumpedSection &s : names)
        for (DumpedEntry &e : s.entries)
            e.value = {INI_VALUE_NOT_KEPT, ""};
    return shown(names);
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
    ASSERT_EQ(f.status(), INI_OK) << f.error().message;
    ASSERT_EQ(iniObjectSeek(f.handle(), "s"), 1);
    const std::size_t written = c.valueSize > 0 ? static_cast<std::size_t>(c.valueSize) : 0;
    using Call = std::function<int32_t(char *, int32_t)>;
    const std::pair<const char *, Call> calls[] = {
        {"iniPropertyValue", [&](char *v, int32_t n) { return iniPropertyValue(f.handle(), v, n); }},
        {"iniValueLookup",
         [&](char *v, int32_t n) { return iniValueLookup(f.handle(), "s", "k", v, n); }},
        {"iniPropertyValuePart at 0",
         [&](char *v, int32_t n) { return iniPropertyValuePart(f.handle(), 0, v, n); }},
    };
    for (const auto &[name, call] : calls) {
        std::string buffer(16, '#');
        EXPECT_EQ(call(&buffer[0], c.valueSize), c.result) << name;
        EXPECT_EQ(buffer.substr(0, written), c.written) << name;
        EXPECT_EQ(buffer.substr(written), std::string(16 - written, '#'))
            << name << " wrote past valueSize";
        // With nothing to write, no buffer is needed.
        if (c.valueSize <= 0) {
            EXPECT_EQ(call(nullptr, c.valueSize), c.result) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ValueBuffer, ::testing::ValuesIn(bufferCases), ByBehaviour());

// A piece of a value from an offset: what fits of the bytes from there on,
// and always the size of the whole value, "abcdef" needing 7.
TEST(ValuePart, HoldsWhatFitsFromTheOffsetAndTellsTheWholeSize)
{
    const OpenedWith f("[s]\nk = abcdef\n", INI_KEEP_VALUES);
    ASSERT_EQ(f.status(), INI_OK) << f.error().message;
    ASSERT_EQ(iniObjectSeek(f.handle(), "s"), 1);
    const struct {
        const char *behaviour;
        int32_t offset;
        int32_t valueSize;
        std::string written; // the first valueSize bytes of the buffer after the call
    } cases[] = {
        {"from the start", 0, 3, "ab\0"s},
        {"from within", 2, 3, "cd\0"s},
        {"up to the last byte", 4, 3, "ef\0"s},
        {"the last byte alone", 5, 3, "f\0"s},
        {"all that is left, and room to spare", 2, 8, "cdef\0"s "###"s},
        {"at the value's end", 6, 3, "\0"s "##"s},
        {"past the value's end", 7, 3, "\0"s "##"s},
        {"far past it", INT32_MAX, 3, "\0"s "##"s},
        {"below 0", -1, 3, "\0"s "##"s},
        {"the lowest offset", INT32_MIN, 3, "\0"s "##"s},
        {"size 1 holds only the NUL", 2, 1, "\0"s},
        {"size 0 writes nothing", 2, 0, ""},
    };
    for (const auto &c : cases) {
        std::string buffer(16, '#');
        EXPECT_EQ(iniPropertyValuePart(f.handle(), c.offset, &buffer[0], c.valueSize), 7) << c.behaviour;
        const std::size_t wrote = c.written.size();
        EXPECT_EQ(buffer.substr(0, wrote), c.written) << c.behaviour;
        EXPECT_EQ(buffer.substr(wrote), std::string(16 - wrote, '#'))
            << c.behaviour << ": wrote past valueSize";
    }
    EXPECT_EQ(iniPropertyValuePart(f.handle(), 3, nullptr, 0), 7);
}

// An entry with no value, no entry at all and a handle without values are
// told apart from one another and from an empty value, which needs 1 byte;
// each writes an empty text.
TEST(ValueStatus, NoValueMissingAndNotKeptAreToldApartFromAnEmptyValue)
{
    const std::string text = "[s]\nempty =\nbare\n";
    const OpenedWith kept(text, INI_KEEP_VALUES | INI_BARE_NAMES);
    const OpenedWith names(text, INI_BARE_NAMES);
    ASSERT_EQ(kept.status(), INI_OK) << kept.error().message;
    ASSERT_EQ(names.status(), INI_OK) << names.error().message;
    const struct {
        const char *behaviour;
        IniHandle ini;
        const char *section;
        const char *name;
        int32_t result;
    } cases[] = {
        {"an empty value", kept.handle(), "s", "empty", 1},
        {"a bare name", kept.handle(), "s", "bare", INI_VALUE_NONE},
        {"no such name", kept.handle(), "s", "other", INI_VALUE_MISSING},
        {"no such section", kept.handle(), "t", "empty", INI_VALUE_MISSING},
        {"a handle without values", names.handle(), "s", "empty", INI_VALUE_NOT_KEPT},
    };
    for (const auto &c : cases) {
        char buffer[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(iniValueLookup(c.ini, c.section, c.name, buffer, sizeof buffer), c.result)
            << c.behaviour;
        EXPECT_EQ(buffer[0], '\0') << c.behaviour;
        EXPECT_EQ(buffer[1], '#') << c.behaviour;
    }

    // The cursor: before any seek, on each entry, and past the end, whole
    // and from an offset, each with an empty text.
    const auto here = [](IniHandle ini, int32_t result, const char *where) {
        EXPECT_EQ(iniPropertyValue(ini, nullptr, 0), result) << where;
        char buffer[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(iniPropertyValuePart(ini, 1, buffer, sizeof buffer), result) << where;
        EXPECT_EQ(buffer[0], '\0') << where;
        EXPECT_EQ(buffer[1], '#') << where;
    };
    here(kept.handle(), INI_VALUE_MISSING, "before a seek");
    ASSERT_EQ(iniObjectSeek(kept.handle(), "s"), 1);
    here(kept.handle(), 1, "an empty value");
    iniPropertyNext(kept.handle());
    here(kept.handle(), INI_VALUE_NONE, "a bare name");
    iniPropertyNext(kept.handle());
    ASSERT_EQ(iniPropertyEOL(kept.handle()), 1);
    here(kept.handle(), INI_VALUE_MISSING, "past the end");
    ASSERT_EQ(iniObjectSeek(names.handle(), "s"), 1);
    here(names.handle(), INI_VALUE_NOT_KEPT, "a handle without values");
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
    ASSERT_EQ(f.status(), INI_OK) << f.error().message;
    EXPECT_EQ(shown(dumpOf(f.handle())), "[s] k=1 k=2 j=0 k=3[t] k=t");
    EXPECT_EQ(lookedUp(f.handle(), "s", "k"), (Value{2, "3"}));
    EXPECT_EQ(lookedUp(f.handle(), "t", "k"), (Value{2, "t"}));
    EXPECT_EQ(lookedUp(f.handle(), "s", "j"), (Value{2, "0"}));
}

// Neither value call moves the section walk, the current object or the
// property cursor, whatever it looks up or finds: before each call the walk
// is on t and the cursor on s's second entry, and after it a walk of the
// current object still begins in s, as a lookup that set it would not.
TEST(ValueCalls, MoveNoCursor)
{
    const OpenedWith f("[s]\na=1\nb=2\n[t]\nc=3\n[u]\n", INI_KEEP_VALUES);
    ASSERT_EQ(f.status(), INI_OK) << f.error().message;
    struct Call {
        const char *behaviour;
        std::function<int32_t(char *, int32_t)> call;
        int32_t result;
    };
    const auto lookup = [&f](const char *section, const char *name) {
        return [&f, section, name](char *buffer, int32_t size) {
            return iniValueLookup(f.handle(), section, name, buffer, size);
        };
    };
    const Call calls[] = {
        {"a lookup found in another section", lookup("t", "c"), 2},
        {"a lookup found in the current section", lookup("s", "a"), 2},
        {"a lookup of a name another section lacks", lookup("t", "a"), INI_VALUE_MISSING},
        {"a lookup in a section with no entries", lookup("u", "a"), INI_VALUE_MISSING},
        {"a lookup in no such section", lookup("v", "a"), INI_VALUE_MISSING},
        {"the value under the cursor",
         [&f](char *buffer, int32_t size) { return iniPropertyValue(f.handle(), buffer, size); }, 2},
        {"a piece of the value under the cursor",
         [&f](char *buffer, int32_t size) { return iniPropertyValuePart(f.handle(), 0, buffer, size); },
         2},
    };
    char name[INI_NAME_MAX + 1];
    for (const Call &c : calls) {
        SCOPED_TRACE(c.behaviour);
        iniObjectFirst(f.handle());
        iniObjectNext(f.handle()); // the walk on t
        ASSERT_EQ(iniObjectSeek(f.handle(), "s"), 1);
        iniPropertyNext(f.handle()); // the cursor on b
        char buffer[8];
        EXPECT_EQ(c.call(buffer, sizeof buffer), c.result);
        EXPECT_EQ(propertyValue(f.handle()).text, "2") << "the value under the cursor after the call";
        iniProperty(f.handle(), name);
        EXPECT_STREQ(name, "b") << "the property cursor after the call";
        iniObject(f.handle(), name);
        EXPECT_STREQ(name, "t") << "the section walk after the call";
        iniPropertyFirst(f.handle());
        iniProperty(f.handle(), name);
        EXPECT_STREQ(name, "a") << "a walk after the call begins in the current object, s";
        iniObjectNext(f.handle());
        iniObject(f.handle(), name);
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
    EXPECT_EQ(lookedUp(ini, "s", "long").text, oneLine);
    EXPECT_EQ(lookedUp(ini, "s", "many").text, joined);
    EXPECT_EQ(lookedUp(ini, "s", "after").text, "1");
    // And in pieces, of sizes that do and do not divide the value's length.
    ASSERT_EQ(iniObjectSeek(ini, "s"), 1);
    for (const int32_t size : {4096, 65536, 99991}) {
        std::string pieces;
        std::vector<char> piece(static_cast<std::size_t>(size));
        int32_t needed = 0;
        for (int32_t at = 0; at == 0 || at < needed - 1; at += size - 1) {
            needed = iniPropertyValuePart(ini, at, piece.data(), size);
            pieces += piece.data();
        }
        EXPECT_EQ(pieces, oneLine) << "in pieces of " << size;
    }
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
    ASSERT_EQ(folded.status(), INI_OK) << folded.error().message;
    EXPECT_EQ(sectionsOf(folded.handle()), (Names{"Files", "\xC3\x84", "\xC3\xA4", "files ZZ"}));
    EXPECT_EQ(iniObjectSeek(folded.handle(), "fILES"), 1);
    EXPECT_EQ(entriesOf(folded.handle(), "files"), (Names{"Name", "other"}));
    EXPECT_EQ(iniObjectMeasure(folded.handle(), "FILES"), 11);
    EXPECT_EQ(lookedUp(folded.handle(), "fIlEs", "nAmE"), (Value{2, "1"}));
    EXPECT_EQ(lookedUp(folded.handle(), "FILES zz", "name"), (Value{2, "3"}));
    EXPECT_EQ(iniObjectSeek(folded.handle(), "files z"), 0);
    EXPECT_EQ(iniObjectSeek(folded.handle(), "\xC3\xA4"), 1);

    const OpenedWith exact(text, INI_KEEP_VALUES);
    ASSERT_EQ(exact.status(), INI_OK) << exact.error().message;
    EXPECT_EQ(sectionsOf(exact.handle()).size(), 5U);
    EXPECT_EQ(iniObjectSeek(exact.handle(), "files"), 0);
    EXPECT_EQ(iniObjectMeasure(exact.handle(), "FILES"), 6);
    EXPECT_EQ(lookedUp(exact.handle(), "Files", "name").result, INI_VALUE_MISSING);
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
    ASSERT_EQ(f.status(), INI_OK) << f.error().message;
    EXPECT_EQ(sectionsOf(f.handle()).size(), 3000U);
    for (int i = 0; i < 3000; i += 7)
        EXPECT_EQ(iniObjectMeasure(f.handle(), ("section" + std::to_string(i)).c_str()), 4) << i;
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
        std::vector<Told> told;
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
        const OpenedWith f(c.text, c.flags | INI_SKIP_BAD_LINES | INI_KEEP_VALUES);
        ASSERT_EQ(f.status(), INI_OK) << c.dialect << ": " << f.error().message;
        EXPECT_EQ(f.told(), c.told) << c.dialect;
        EXPECT_EQ(shown(dumpOf(f.handle())), c.read) << c.dialect;
        // Without the option, the first of them fails the open (the
        // default format's through the default open).
        const OpenedWith strict(c.text, c.flags == 0 ? kWithoutOptions : c.flags);
        EXPECT_EQ(strict.status(), INI_ERROR_SYNTAX) << c.dialect;
        EXPECT_EQ(strict.error().line, c.told.front().line) << c.dialect;
        EXPECT_EQ(strict.error().reason, c.told.front().reason) << c.dialect;
        // Nobody need listen.
        const IniOptions unheard{c.flags | INI_SKIP_BAD_LINES, nullptr, nullptr};
        IniHandle ini = nullptr;
        EXPECT_EQ(iniFileOpenTextWith(c.text.data(), c.text.size(), "test.ini", &unheard, &ini,
                                      nullptr),
                  INI_OK)
            << c.dialect;
        iniFileClose(ini);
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
        // "b_d" is bad in every dialect, git's too, which reads "bad" as a bare name.
        {"a NUL", "[s]\nb_d\nk=1\nx\0=2\nb_d\n"s, 4, "NUL byte in the line"},
        {"an unpaired surrogate",
         markedUtf16("[s]\nb_d\nk=1\n", Utf16Order::Little) + utf16Unit(0xD800, Utf16Order::Little) +
             utf16("=2\nb_d\n", Utf16Order::Little),
         4, "unpaired surrogate in UTF-16 input"},
    };
    for (const auto &c : cases) {
        for (const uint32_t dialect :
             {0U, unsigned{INI_DIALECT_PYTHON}, unsigned{INI_DIALECT_GIT}}) {
            const OpenedWith f(c.text, dialect | INI_SKIP_BAD_LINES);
            EXPECT_EQ(f.status(), INI_ERROR_SYNTAX) << c.behaviour;
            EXPECT_EQ(f.handle(), nullptr) << c.behaviour;
            EXPECT_EQ(f.error().line, c.line) << c.behaviour;
            EXPECT_STREQ(f.error().reason, c.reason) << c.behaviour;
            ASSERT_EQ(f.told().size(), 1U) << c.behaviour;
            EXPECT_EQ(f.told()[0].line, 2) << c.behaviour;
        }
    }
}

// Flags this library does not know fail every open before it reads, with
// the bits named, and no line or OS error.
TEST(UnknownFlags, FailEachOpenWithTheBitsNamed)
{
    const IniOptions options{INI_KEEP_VALUES | 0x80U | 0x80000000U, nullptr, nullptr};
    const char *reason = "options hold flags this library does not know: 0x80000080";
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
// the same sections, names and first fault, whole or in pieces of a few
// bytes, on inputs strung from the tokens that the rules turn on.
TEST(TwoParsers, TheOpenWithValuesReadsTheDefaultFormatAsTheDefaultOpen)
{
    const std::string tokens[] = {
        "k", "ab", " ", "\t", "=", " = ", "[", "]", ";", "#", "\n", "\n", "\n", "\r\n", "\r",
        "\0"s, "\xEF\xBB\xBF", "\xC3\xA4", "[s]\n", "k=v\n", "[ t ]", "  ",
        std::string(INI_NAME_MAX, 'n'), std::string(INI_NAME_MAX + 1, 'n')};
    std::mt19937 random(26); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs each run
    std::mt19937 cuts(126);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int n = 0; n < 3000; ++n) {
        const std::string in = drawnText(random, tokens, "");
        const std::string expected = fromText(in);
        ASSERT_EQ(namesOf(OpenedWith(in, INI_KEEP_VALUES)), expected)
            << testing::PrintToString(in);
        const std::string whole = withValues(in, INI_KEEP_VALUES);
        ASSERT_EQ(OpenedWith(InPieces{in, piecesFor(cuts)}, INI_KEEP_VALUES).outcome(), whole)
            << testing::PrintToString(in);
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
    std::mt19937 cuts(127);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int n = 0; n < 3000; ++n) {
        const std::string in = drawnText(random, tokens, "[s]\n");
        const uint32_t flags = flagSets[static_cast<std::size_t>(n) % std::size(flagSets)];
        const std::string whole = withValues(in, flags);
        ASSERT_EQ(OpenedWith(InPieces{in, piecesFor(cuts)}, flags).outcome(), whole)
            << "flags " << flags << ": " << testing::PrintToString(in);
    }
}

// The git dialect likewise, read whole (nearly every line from the stretch,
// the usual ones at once) and a few bytes at a time (each line gathered,
// or, for names only, scanned as it goes by), and names only against the
// names of the open with values: from tokens of git's grammar, quotes,
// escapes, comments, joining '\\'s, section lines and names at the limit.
TEST(TwoParsers, TheGitDialectReadsAlikeWholeAndInPieces)
{
    const std::string tokens[] = {
        "k", "Ab-1", " ", "\t", "=", " = ", "\"", "\\", "\\\n", "\\t", "\\\"", "\\q", ";",
        "#", "\n", "\n", "\r\n", "[s]\n", "[S \"Sub\\\"\"] ", "[a.B]", "k=v\n", "x = \"a b\" ; c\n",
        "  ", "[", "]", "_", std::string(INI_NAME_MAX, 'n'), std::string(INI_NAME_MAX + 1, 'n'),
        std::string(300, 'v')};
    const uint32_t flagSets[] = {INI_DIALECT_GIT | INI_KEEP_VALUES,
                                 INI_DIALECT_GIT | INI_KEEP_VALUES | INI_SKIP_BAD_LINES,
                                 INI_DIALECT_GIT | INI_SKIP_BAD_LINES, INI_DIALECT_GIT};
    std::mt19937 random(35); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs each run
    std::mt19937 cuts(135);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int n = 0; n < 3000; ++n) {
        const std::string in = drawnText(random, tokens, "[s]\n");
        const uint32_t flags = flagSets[static_cast<std::size_t>(n) % std::size(flagSets)];
        const std::string whole = withValues(in, flags);
        ASSERT_EQ(OpenedWith(InPieces{in, piecesFor(cuts)}, flags).outcome(), whole)
            << "flags " << flags << ": " << testing::PrintToString(in);
        if ((flags & INI_KEEP_VALUES) == 0) {
            const OpenedWith valued(in, flags | INI_KEEP_VALUES);
            ASSERT_EQ(namesOf(OpenedWith(in, flags)), namesOf(valued))
                << "flags " << flags << ": " << testing::PrintToString(in);
        }
    }
}

// A line that ends at its '=' has an empty value however the input is cut:
// read a byte at a time, it lies where a longer line, skipped, lay before
// it, and nothing past its end is read.
TEST(DefaultValues, AreEmptyForALineThatEndsAtItsEquals)
{
    for (const std::string text :
         {"[s]\nzz zzzzz\nk=", "[s]\nzz zzzzz\nk=\n", "[s]\nz\tzzzz\nk =\n"}) {
        const OpenedWith f(InPieces{text, {1}}, INI_KEEP_VALUES | INI_SKIP_BAD_LINES);
        ASSERT_EQ(f.status(), INI_OK) << f.error().message;
        EXPECT_EQ(shown(f.dump()), "[s] k=") << testing::PrintToString(text);
    }
}

// A line read a byte at a time becomes its record where it was gathered,
// which may be a few bytes longer than the line: a bare name's, the most,
// has its NUL and a value length besides. Lines before it of every length
// put its end at each byte near a chunk's end, where it must still fit.
TEST(TwoParsers, ABareNameReadAByteAtATimeFitsWhereItWasGathered)
{
    const uint32_t flags = INI_KEEP_VALUES | INI_BARE_NAMES;
    std::string entries = "[s]\n";
    for (int i = 0; i < 575; ++i)
        entries += "a=b\n";
    for (std::size_t filler = 0; filler <= 60; ++filler) {
        const std::string text = entries + "v=" + std::string(filler, 'x') + "\nbare\nz=1\n";
        EXPECT_EQ(OpenedWith(InPieces{text, {1}}, flags).outcome(), withValues(text, flags))
            << "a value of " << filler << " bytes before";
    }
}

// The first entry of a section's run opens the run where its record lands:
// read a byte at a time, its line is gathered where that record goes, and
// the record must land there, over it, at each byte near a chunk's end.
TEST(GatheredLines, AnEntryThatOpensARunLandsWhereItWasGathered)
{
    std::string entries = "[s]\n";
    for (int i = 0; i < 575; ++i)
        entries += "a=b\n";
    for (const uint32_t flags : {INI_KEEP_VALUES, INI_KEEP_VALUES | INI_DIALECT_PYTHON,
                                 INI_KEEP_VALUES | INI_DIALECT_GIT})
        for (std::size_t filler = 0; filler <= 90; ++filler) {
            const std::string text = entries + "v=" + std::string(filler, 'x') + "\n[t]\nw=1\n";
            EXPECT_EQ(OpenedWith(InPieces{text, {1}}, flags).outcome(), withValues(text, flags))
                << "flags " << flags << ", a value of " << filler << " bytes before";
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
                                 INI_DIALECT_PYTHON | INI_KEEP_VALUES, INI_DIALECT_GIT,
                                 INI_DIALECT_GIT | INI_KEEP_VALUES}) {
        EXPECT_EQ(withValues(text, flags), expected) << "flags " << flags;
        EXPECT_EQ(OpenedWith(InPieces{text, {1}}, flags).outcome(), expected)
            << "flags " << flags << ", a byte at a time";
    }
}

} // namespace
