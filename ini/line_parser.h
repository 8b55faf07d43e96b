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
    bool lines(const char *p, const char *end);
    bool line(const char *p, const char *end, bool returns, bool ended);
    bool defaultLine(const char *p, const char *end);
    bool pythonLine(const char *p, const char *end);
    bool bad(const char *reason);
    bool tooLong(const char *what, std::size_t length);
    bool fail(IniStatus status, const std::string &reason);

    bool counted() { return writer_.counted() || overCount(); }
    bool overCount();
    bool addSection(const char *name, std::size_t length);
    bool addEntry(const char *name, std::size_t length, const char *value,
                  std::size_t valueLength, bool hasValue);
    void hold(const char *name, std::size_t length, const char *value, std::size_t valueLength,
              bool hasValue);
    void keepHeld();
    void flush();
    void store(const char *name, std::size_t length, const char *value, uint32_t valueLength,
               bool inStretch);

    Document &file_;
    RecordWriter writer_;
    const bool python_;
    const bool bare_;
    const bool skip_;
    IniSkippedLine skipped_;
    void *context_;
    Failure failure_;

    const bool sse2_;
    ByteOrderMark mark_;
    std::string carry_; // a line that goes on in the next piece
    ByteMarks marks_;
    bool marked_ = false; // the line lies in the stretch that marks_ marked
    const char *stretchEnd_ = nullptr;
    int32_t line_ = 1;

    // The default dialect: the indentation of the last entry line, or -1
    // when the last line that was not blank nor a comment was a section
    // line, for the hint on a deeper line that is not an entry.
    std::ptrdiff_t entryIndent_ = -1;

    // The python dialect, as configparser's _read keeps it: whether a
    // section line came, the indentation that a continuation line must pass,
    // and the entry that such a line goes on with (held until it ends, for
    // its record is written whole).
    bool inSection_ = false;
    std::size_t indentLevel_ = 0;
    bool entryCurrent_ = false;
    bool pending_ = false;  // an entry is held, to be stored
    bool dropped_ = false;  // the entry current was skipped: its lines go with it
    bool pendingHasValue_ = false;
    const char *heldName_ = nullptr; // the held entry, while it lies in the stretch
    std::size_t heldNameLength_ = 0;
    const char *heldValue_ = nullptr;
    std::size_t heldValueLength_ = 0;
    std::string pendingName_; // or copied, once it has gone on or the stretch has ended
    std::string pendingValue_;
};

} // namespace direrizi

#endif
