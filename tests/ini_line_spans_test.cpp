// SPDX-License-Identifier: MIT
// Each line's parts as a reader of spans gets them: every kind of line in
// each dialect, its places checked by the bytes they pick out of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "line_spans.h"

namespace {

using direrizi::Dialect;
using direrizi::LineKind;
using direrizi::LineSpan;

// Quotes the bytes from "from" up to, but not including, "to", so that an empty part shows as ''
// and a blank taken in at either end shows too.
std::string cut(const std::string &text, std::size_t from, std::size_t to)
{
    return from == LineSpan::kNone ? "-" : "'" + text.substr(from, to - from) + "'";
}

// A line a row: its number, its text's places and where the next begins,
// its kind, and the bytes of each part (a comment's as its note).
std::string spansOf(const std::string &text, Dialect dialect, bool bareNames, bool &whole)
{
    // Looked up by the number of the line's kind, so the words must stand in the order of
    // LineKind's values. A kind added there needs its word here, or the lookup reads past the
    // array.
    static const char *const kKinds[] = {"blank", "comment", "section", "entry", "continuation",
                                         "bad"};
    direrizi::ReadOptions options;
    options.dialect = dialect;
    options.bareNames = bareNames;
    std::string out;
    // A copy of exactly the text's bytes, with no NUL past them as a
    // string has, so that AddressSanitizer sees a byte read past the end.
    const std::vector<char> bytes(text.begin(), text.end());
    // Places count from the first byte of the text, a UTF-8 mark included, so they can be cut from
    // text although the reader was given the copy.
    whole = direrizi::readSpans(bytes.data(), bytes.size(), options, [&](const LineSpan &s) {
        // The step from end to next is the line end's length: "[ s ] ; c\r\n" gives 0-9/11, two
        // bytes for CRLF, and a last line without a line feed gives both alike, as 38-42/42.
        out += std::to_string(s.number) + " " + std::to_string(s.begin) + "-" +
               std::to_string(s.end) + "/" + std::to_string(s.next) + " " +
               kKinds[static_cast<int>(s.kind)];
        // A part that is absent is left out of the row, while an empty one is shown: the line "="
        // gives name '' and value ''.
        if (s.name != LineSpan::kNone)
            out += " name " + cut(text, s.name, s.name + s.nameLength);
        if (s.separator != LineSpan::kNone)
            out += " sep " + cut(text, s.separator, s.separator + 1);
        // A value has an end of its own because blanks after it are left out: " k = v w " at 11-20
        // has its value at 16-19.
        if (s.value != LineSpan::kNone)
            out += " value " + cut(text, s.value, s.valueEnd);
        // A comment runs to the end of its line, so the one in "[ s ] ; c" is cut from 6 to 9.
        if (s.comment != LineSpan::kNone)
            out += " note " + cut(text, s.comment, s.end);
        if (!s.reason.empty())
            out += ": " + s.reason;
        out += "\n";
        // Each call gives true, so the one row that expects whole to be false owes it to its NUL
        // byte.
        return true;
    });
    return out;
}

struct SpanCase {
    const char *behaviour;
    Dialect dialect;
    bool bareNames;
    // A std::string and not a pointer, so that a row can hold a NUL by giving its length.
    std::string text;
    std::string spans;
    bool whole; // every line read
};

// GoogleTest finds this by its argument's type and prints the behaviour for a failed case, not the
// bytes of the struct.
void PrintTo(const SpanCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

// Must stay above spanCases, whose rows are built from it when the program starts: objects of one
// file are initialised in the order they are written.
const std::string kNoEquals = "line is neither a section, an entry with '=', nor a comment";

const SpanCase spanCases[] = {
    {"every kind of line in the default format", Dialect::Default, false,
     "[ s ] ; c\r\n k = v w \n\n  ; note\n   x\n=\nlast",
     "1 0-9/11 section name 's' note '; c'\n"
     "2 11-20/21 entry name 'k' sep '=' value 'v w'\n"
     "3 21-21/22 blank\n"
     "4 22-30/31 comment note '; note'\n"
     "5 31-35/36 bad: " + kNoEquals +
         "; a value over several lines needs the python dialect (INI_DIALECT_PYTHON)\n"
         "6 36-37/38 entry name '' sep '=' value ''\n"
         "7 38-42/42 bad: " + kNoEquals + "\n",
     true},
    {"bare names", Dialect::Default, true, " flag \nk=\n",
     "1 0-6/7 entry name 'flag'\n"
     "2 7-9/10 entry name 'k' sep '=' value ''\n",
     true},
    {"the python dialect", Dialect::Python, false, "[s]\nk : v\n  more \n\nj=\n[t] x\n",
     "1 0-3/4 section name 's'\n"
     "2 4-9/10 entry name 'k' sep ':' value 'v'\n"
     "3 10-17/18 continuation value 'more'\n"
     "4 18-18/19 blank\n"
     "5 19-21/22 entry name 'j' sep '=' value ''\n"
     "6 22-27/28 section name 't'\n",
     true},
    {"faults in the line, as the open tells them", Dialect::Default, false,
     "[s] x\n[" + std::string(1004, 'n') + "] x\na\r=1\n",
     "1 0-5/6 bad: text after the ']' of a section line\n"
     "2 6-1014/1015 bad: section name is 1004 bytes long, more than 1003\n"
     "3 1015-1019/1020 bad: carriage return not followed by a line feed\n",
     true},
    {"a NUL ends the read at its line", Dialect::Default, false,
     std::string("a=1\nb\0=2\nc=3\n", 12),
     "1 0-3/4 entry name 'a' sep '=' value '1'\n"
     "2 4-8/9 bad: NUL byte in the line\n",
     false},
    {"a UTF-8 mark is no part of the first line", Dialect::Default, false, "\xEF\xBB\xBFk=v\r",
     "1 3-7/7 bad: carriage return not followed by a line feed\n", true},
    {"a UTF-8 mark alone is no line", Dialect::Default, false, "\xEF\xBB\xBF", "", true},
    {"two bytes of a mark are text", Dialect::Default, false, "\xEF\xBBx=1",
     "1 0-5/5 entry name '\xEF\xBBx' sep '=' value '1'\n", true},
    {"a text of two bytes of a mark", Dialect::Default, false, "\xEF\xBB",
     "1 0-2/2 bad: " + kNoEquals + "\n", true},
    {"an empty first line", Dialect::Default, false, "\n\r\nk=1",
     "1 0-0/1 blank\n2 1-1/3 blank\n3 3-6/6 entry name 'k' sep '=' value '1'\n", true},
};

class Spans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(Spans, GiveEachPartOfEachLine)
{
    const SpanCase &c = GetParam();
    bool whole = false;
    // This call also sets whole, so it must stay a statement of its own before the comparison
    // below.
    EXPECT_EQ(spansOf(c.text, c.dialect, c.bareNames, whole), c.spans);
    EXPECT_EQ(whole, c.whole);
}

INSTANTIATE_TEST_SUITE_P(Lines, Spans, ::testing::ValuesIn(spanCases), ByBehaviour());

} // namespace
