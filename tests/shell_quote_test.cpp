// SPDX-License-Identifier: MIT
// How list-entries quotes a name, as `ls --quoting-style=shell-escape` and
// `shell-escape-always` (coreutils 9.1) quote a file of that name: each row
// as ls printed it. Every byte class on both sides of what decides its
// quoting (first or not, alone or not, before a ':' or not, a ' that double
// quotes fit or not), and UTF-8 that the locale may print, may not print,
// or that is not UTF-8 at all.
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell_quote.h"

namespace {

using direrizi::Quoting;
using direrizi::shellQuote;

struct Quoted {
    std::string name;
    std::string ifNeeded;
    std::string always;
};

// ASCII, the same in every locale.
const Quoted asciiNames[] = {
    {"", "''", "''"},
    {"abc", "abc", "'abc'"},
    {"a%+,-.]_@", "a%+,-.]_@", "'a%+,-.]_@'"},
    {"a:b", "a:b", "'a:b'"},
    {"{", "'{'", "'{'"},
    {"}", "'}'", "'}'"},
    {"a{b}", "a{b}", "'a{b}'"},
    {"#a", "'#a'", "'#a'"},
    {"a#", "a#", "'a#'"},
    {"~a", "'~a'", "'~a'"},
    {"a~", "a~", "'a~'"},
    {"a b", "'a b'", "'a b'"},
    {"it's", "\"it's\"", "\"it's\""},
    {"'", "\"'\"", "\"'\""},
    {"it's$", "'it'\\''s$'", "'it'\\''s$'"},
    {"it's{}", "'it'\\''s{}'", "'it'\\''s{}'"},
    {"#it's", "\"#it's\"", "\"#it's\""},
    {"a#it's", "'a#it'\\''s'", "'a#it'\\''s'"},
    {"~it's", "\"~it's\"", "\"~it's\""},
    {"a!b", "'a!b'", "'a!b'"},
    {"a\"b", "'a\"b'", "'a\"b'"},
    {"a$b", "'a$b'", "'a$b'"},
    {"a&b", "'a&b'", "'a&b'"},
    {"a(b", "'a(b'", "'a(b'"},
    {"a)b", "'a)b'", "'a)b'"},
    {"a*b", "'a*b'", "'a*b'"},
    {"a;b", "'a;b'", "'a;b'"},
    {"a<b", "'a<b'", "'a<b'"},
    {"a=b", "'a=b'", "'a=b'"},
    {"a>b", "'a>b'", "'a>b'"},
    {"a?b", "'a?b'", "'a?b'"},
    {"a[b", "'a[b'", "'a[b'"},
    {"a\\b", "'a\\b'", "'a\\b'"},
    {"a^b", "'a^b'", "'a^b'"},
    {"a`b", "'a`b'", "'a`b'"},
    {"a|b", "'a|b'", "'a|b'"},
    {"\x07\x08\x0c\x0a\x0d\x09\x0b", "''$'\\a\\b\\f\\n\\r\\t\\v'", "''$'\\a\\b\\f\\n\\r\\t\\v'"},
    {"\x1b[31m", "''$'\\033''[31m'", "''$'\\033''[31m'"},
    {"\x7f", "''$'\\177'", "''$'\\177'"},
    {"\x01", "''$'\\001'", "''$'\\001'"},
    {"a\x0a" "b", "'a'$'\\n''b'", "'a'$'\\n''b'"},
    {"a\x0a", "'a'$'\\n'", "'a'$'\\n'"},
    {"\x0a" "a", "''$'\\n''a'", "''$'\\n''a'"},
    {"a\x01\x02" "b", "'a'$'\\001\\002''b'", "'a'$'\\001\\002''b'"},
    {"\x01it's", "''$'\\001''it'\\''s'", "''$'\\001''it'\\''s'"},
    {"it's\x01x", "'it'\\''s'$'\\001''x'", "'it'\\''s'$'\\001''x'"},
    {"-", "-", "'-'"},
    // A plain byte, then one that is not: each byte is weighed on its own.
    {"a:;", "'a:;'", "'a:;'"},
    {"a-;", "'a-;'", "'a-;'"},
    {"x@$", "'x@$'", "'x@$'"},
    {"a{;", "'a{;'", "'a{;'"},
    {"a#;", "'a#;'", "'a#;'"},
    {"a~*", "'a~*'", "'a~*'"},
    {"a.\x01", "'a.'$'\\001'", "'a.'$'\\001'"},
    {"--x", "--x", "'--x'"},
    // ls 9.1 starts this one with three quotes, carrying the state of a
    // first pass into the second; this is the form it gives every other name.
    {"it's\x0a", "'it'\\''s'$'\\n'", "'it'\\''s'$'\\n'"},
};

struct QuotedInLocales {
    std::string name;
    std::string utf8IfNeeded;
    std::string utf8Always;
    std::string plain; // in the C locale, where it needs quotes either way
};

// Bytes from 0x80 on: printable in a UTF-8 locale only as a whole character
// that iswprint accepts; else each byte escaped, and the next read afresh.
const QuotedInLocales otherNames[] = {
    {"\xc3\xa9", "\xc3\xa9", "'\xc3\xa9'", "''$'\\303\\251'"},
    {"\xff", "''$'\\377'", "''$'\\377'", "''$'\\377'"},
    {"\xc3", "''$'\\303'", "''$'\\303'", "''$'\\303'"},
    {"\xc3" "a", "''$'\\303''a'", "''$'\\303''a'", "''$'\\303''a'"},
    {"a\xe2\x80", "'a'$'\\342\\200'", "'a'$'\\342\\200'", "'a'$'\\342\\200'"},
    {"\xe2\x80" "a", "''$'\\342\\200''a'", "''$'\\342\\200''a'", "''$'\\342\\200''a'"},
    {"\xc2\x85", "''$'\\302\\205'", "''$'\\302\\205'", "''$'\\302\\205'"},
    {"\xed\xa0\x80", "''$'\\355\\240\\200'", "''$'\\355\\240\\200'", "''$'\\355\\240\\200'"},
    {"\xc0\x80", "''$'\\300\\200'", "''$'\\300\\200'", "''$'\\300\\200'"},
    {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'", "''$'\\360\\237\\230\\200'"},
    {"\xf0\x9f\x98", "''$'\\360\\237\\230'", "''$'\\360\\237\\230'", "''$'\\360\\237\\230'"},
    {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'", "''$'\\364\\220\\200\\200'", "''$'\\364\\220\\200\\200'"},
    {"\xe2\x80\x8b", "\xe2\x80\x8b", "'\xe2\x80\x8b'", "''$'\\342\\200\\213'"},
    {"a\xc3\xa9'b", "\"a\xc3\xa9'b\"", "\"a\xc3\xa9'b\"", "'a'$'\\303\\251'\\''b'"},
    {"\xc3\xa9\x01", "'\xc3\xa9'$'\\001'", "'\xc3\xa9'$'\\001'", "''$'\\303\\251\\001'"},
};

// LC_CTYPE set for a test, and back to C after it.
class ShellQuote : public ::testing::Test {
protected:
    void TearDown() override { (void)std::setlocale(LC_CTYPE, "C"); }
    static bool inLocale(const char *locale) { return std::setlocale(LC_CTYPE, locale) != nullptr; }
};

TEST_F(ShellQuote, QuotesAsciiAsLsInEveryLocale)
{
    for (const char *locale : {"C", "C.UTF-8"}) {
        if (!inLocale(locale))
            GTEST_SKIP() << "no locale " << locale;
        std::set<std::string> forms;
        for (const Quoted &row : asciiNames) {
            EXPECT_EQ(shellQuote(row.name, Quoting::IfNeeded), row.ifNeeded)
                << locale << ": " << row.always;
            EXPECT_EQ(shellQuote(row.name, Quoting::Always), row.always)
                << locale << ": " << row.always;
            forms.insert(shellQuote(row.name, Quoting::IfNeeded));
        }
        EXPECT_EQ(forms.size(), std::size(asciiNames)) << "two names quoted alike";
    }
}

TEST_F(ShellQuote, QuotesOtherBytesAsLsInEachLocale)
{
    if (!inLocale("C.UTF-8"))
        GTEST_SKIP() << "no locale C.UTF-8";
    for (const QuotedInLocales &row : otherNames) {
        EXPECT_EQ(shellQuote(row.name, Quoting::IfNeeded), row.utf8IfNeeded) << row.plain;
        EXPECT_EQ(shellQuote(row.name, Quoting::Always), row.utf8Always) << row.plain;
    }
    ASSERT_TRUE(inLocale("C"));
    for (const QuotedInLocales &row : otherNames) {
        EXPECT_EQ(shellQuote(row.name, Quoting::IfNeeded), row.plain);
        EXPECT_EQ(shellQuote(row.name, Quoting::Always), row.plain);
    }
}

// name handed to a PieceQuoter in pieces, cut before each byte whose bit
// is set in cuts.
std::string quotedInPieces(const std::string &name, Quoting how, unsigned cuts)
{
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t i = 1; i <= name.size(); ++i)
        if (i == name.size() || (cuts >> i & 1) != 0) {
            pieces.push_back(std::string_view(name).substr(from, i - from));
            from = i;
        }
    direrizi::PieceQuoter quoter(name.size(), how);
    for (const std::string_view piece : pieces)
        quoter.scan(piece);
    std::string quoted;
    quoter.start(quoted);
    for (const std::string_view piece : pieces)
        quoter.quote(piece, quoted);
    quoter.end(quoted);
    return quoted;
}

// Every name of the tables, cut in every way there is, inside characters
// too, quotes as it does whole.
TEST_F(ShellQuote, QuotesAPieceAtATimeAsWhole)
{
    if (!inLocale("C.UTF-8"))
        GTEST_SKIP() << "no locale C.UTF-8";
    const auto eachCut = [](const std::string &name, Quoting how, const std::string &whole) {
        ASSERT_LT(name.size(), 12u);
        for (unsigned cuts = 0; cuts < 1u << name.size(); cuts += 2)
            EXPECT_EQ(quotedInPieces(name, how, cuts), whole) << whole << ", cuts " << cuts;
    };
    for (const char *locale : {"C.UTF-8", "C"}) {
        ASSERT_TRUE(inLocale(locale));
        const bool utf8 = std::string(locale) != "C";
        for (const Quoted &row : asciiNames) {
            eachCut(row.name, Quoting::IfNeeded, row.ifNeeded);
            eachCut(row.name, Quoting::Always, row.always);
        }
        for (const QuotedInLocales &row : otherNames) {
            eachCut(row.name, Quoting::IfNeeded, utf8 ? row.utf8IfNeeded : row.plain);
            eachCut(row.name, Quoting::Always, utf8 ? row.utf8Always : row.plain);
        }
    }
    ASSERT_TRUE(inLocale("C.UTF-8"));
    eachCut("a:b", Quoting::IfNeededBeforeColon, "'a:b'");
    // The first bytes of a character, then a byte that ends it wrongly.
    eachCut("\xf0\x9f" "a\xc3\xa9", Quoting::IfNeeded, "''$'\\360\\237''a\xc3\xa9'");
}

// A path before a ':' of a message needs quotes for its own ':' too.
TEST_F(ShellQuote, QuotesAColonOnlyBeforeAColon)
{
    struct {
        std::string name, beforeColon, elsewhere;
    } const rows[] = {
        {":", "':'", ":"},
        {"a:b", "'a:b'", "a:b"},
        {"dir/x.ini", "dir/x.ini", "dir/x.ini"},
        {"it's:", "\"it's:\"", "\"it's:\""},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(shellQuote(row.name, Quoting::IfNeededBeforeColon), row.beforeColon) << row.name;
        EXPECT_EQ(shellQuote(row.name, Quoting::IfNeeded), row.elsewhere) << row.name;
    }
}

} // namespace
