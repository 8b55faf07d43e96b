// SPDX-License-Identifier: MIT
// Reads INI text into a handle a whole line at a time, for an open with
// options (ini_file.h): values kept, the python dialect, bare names, names
// whatever their case, bad lines skipped. The default open never comes
// here: IniParser reads it, byte-wise where it must, at today's cost, and
// this parser reads the default format by the same rules when an option
// asks for more than names.
#ifndef LINE_PARSER_H
#define LINE_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_marks.h"
#include "parser.h"
#include "record_writer.h"

namespace direrizi {

class LineParser {
public:
    using Failure = IniParser::Failure;

    LineParser(Document &file, const IniOptions &options);

    // As IniParser's.
    bool feed(const char *p, const char *end);
    bool finish();
    const Failure &failure() const { return failure_; }
    void markRead() { mark_.markRead(); }
    bool reject(const std::string &reason) { return fail(INI_ERROR_SYNTAX, reason); }

private:
    bool settleStart();
    bool text(const char *p, const char *end);
    bool span(const char *p, const char *end);
    bool spanSse2(const char *p, const char *end);
    template <bool kValues>
    bool lines(const char *p, const char *end);
    template <bool kValues>
    const char *defaultLines(const char *p, const char *end);
    template <bool kValues>
    const char *pythonLines(const char *p, const char *end);
    void gather(const char *p, const char *end);
    template <bool kValues>
    bool gathered(bool ended);
    template <bool kValues>
    bool line(const char *p, const char *end, bool returns, bool ended);
    template <bool kValues>
    bool defaultLine(const char *p, const char *end);
    template <bool kValues>
    bool pythonLine(const char *p, const char *end);
    bool bad(const char *reason);
    bool tooLong(const char *what, std::size_t length);
    bool fail(IniStatus status, const std::string &reason);

    bool counted() { return writer_.counted() || overCount(); }
    bool overCount();
    bool addSection(const char *name, std::size_t length);
    template <bool kValues>
    bool addEntry(const char *name, std::size_t length, const char *value,
                  std::size_t valueLength, bool hasValue);
    template <bool kValues>
    char *store(const char *name, std::size_t length, const char *value, uint32_t valueLength);
    template <bool kValues>
    void pythonEntry(const char *name, std::size_t length, const char *value,
                     std::size_t valueLength, bool hasValue);
    void goOn(const char *text, std::size_t length);
    void closeValue();
    char *room(std::size_t more);

    Document &file_;
    RecordWriter writer_;
    const bool python_;
    const bool bare_;
    const bool skip_;
    IniSkippedLine skipped_;
    void *context_;
    Failure failure_;

    // Whether records carry values: each loop is built for one and the
    // other, so that no line tests it.
    const bool values_;
    const bool sse2_;
    ByteOrderMark mark_;
    ByteMarks marks_;
    bool marked_ = false; // the line lies in the stretch that marks_ marked
    const char *stretchEnd_ = nullptr;
    int32_t line_ = 1;

    // A line that goes on past the stretch is gathered in the entry store,
    // just past its write position (RecordStore::widen), and becomes its
    // record where it lies: so a line is never held twice, however long.
    std::size_t gathered_ = 0;

    // The default dialect: the indentation of the last entry line, or -1
    // when the last line that was not blank nor a comment was a section
    // line, for the hint on a deeper line that is not an entry.
    std::ptrdiff_t entryIndent_ = -1;

    // The python dialect, as configparser's _read keeps it: whether a
    // section line came, the indentation that a continuation line must pass,
    // and whether an entry is current, which such a line goes on with.
    bool inSection_ = false;
    std::size_t indentLevel_ = 0;
    bool entryCurrent_ = false;
    bool currentHasValue_ = false;

    // Keeping values, the current entry's record, the store's last, while
    // its value may still grow by the lines that go on with it: each is
    // added to it where it lies. The line feeds of blank lines are added
    // as they come, and those at its end taken back when it ends (each
    // open record counts its own from 0).
    char *open_ = nullptr;
    std::size_t openName_ = 0;
    std::size_t trailing_ = 0;
};

} // namespace direrizi

#endif
