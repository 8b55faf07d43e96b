// SPDX-License-Identifier: MIT
// Reads INI text into a handle piece by piece, as it comes: it keeps the
// names and nothing else, and a line may span any number of pieces.
#ifndef PARSER_H
#define PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_marks.h"
#include "byte_order_mark.h"
#include "ini_document.h"
#include "record_writer.h"

namespace direrizi {

class IniParser {
public:
    struct Failure {
        IniStatus status = INI_OK;
        int32_t line = 0;
        std::string reason;
    };

    explicit IniParser(Document &file) : file_(file), writer_(file) {}

    // The next piece of the input, of any length. False once the input has
    // broken the format or a limit, as failure() says; no piece may follow
    // then. Throws std::bad_alloc.
    bool feed(const char *p, const char *end);

    // The end of the input: false as feed's.
    bool finish();

    const Failure &failure() const { return failure_; }

    // Reads the input from its first byte as text, a byte-order mark there
    // too: the input's own mark has been read before, as UTF-16's is.
    void markRead() { mark_.markRead(); }

    // Fails the open at the line being read, for a fault found in the input
    // before it reached the parser (in transcoding it): false.
    bool reject(const std::string &reason) { return fail(reason); }

private:
    enum class State : uint8_t { Lead, EntryName, SectionLead, SectionName, AfterSection, Rest };
    enum class Pending : uint8_t { None, TextAfter, SectionTooLong, EntryTooLong };

    bool settleStart();
    bool spans(const char *p, const char *end);
    bool span(const char *p, const char *end);
    const char *wholeLines(const char *p, const char *end);
    void noteTakenLines(const char *from, const char *to);
    const char *lead(const char *p, const char *end);
    const char *nameUntil(const char *p, const char *end, const bool (&stops)[256], char closer,
                          bool &closed);
    const char *entryName(const char *p, const char *end);
    const char *sectionLead(const char *p, const char *end);
    const char *sectionName(const char *p, const char *end);
    const char *afterSection(const char *p, const char *end);
    const char *rest(const char *p, const char *end);
    void ignoreSettled(const char *end);
    bool lineByte(const char *&p, const char *end);
    const char *carriageReturn(const char *p, const char *end);
    const char *nulByte();
    const char *lineEnd(const char *next) { return endLine() ? next : nullptr; }

    void keep(const char *p, const char *end);
    bool endLine();
    bool fail(const std::string &reason);
    bool tooLong(const char *what);

    bool counted() { return writer_.counted() || overCount(); }
    bool overCount();
    bool addSection(const char *name, std::size_t length);
    bool addEntry(const char *name, std::size_t length, bool overread);
    bool openRun();

    Document &file_;
    Failure failure_;

    // The line being read.
    State state_ = State::Lead;
    Pending pending_ = Pending::None; // why it fails, unless for a NUL or a CR
    ByteOrderMark mark_;
    bool carriageReturn_ = false;     // the last piece ended in a CR
    bool strayReturn_ = false;        // a CR not followed by LF
    bool sectionLine_ = false;
    bool entryLine_ = false; // its name is in name_, kept at the line's end
    int32_t line_ = 1;
    std::size_t raw_ = 0;     // bytes of the name so far, blanks and all
    std::size_t trimmed_ = 0; // up to its last non-blank byte
    char name_[INI_NAME_MAX + 1] = {};
    const char *nextNul_ = nullptr; // in the span, from where the line is
    const char *nextReturn_ = nullptr;
    bool clean_ = false; // the span holds neither NUL nor CR
    ByteMarks marks_;

    // Rarely touched, after the marks, which keep the place in the object
    // that their stores and loads were measured at.
    std::size_t indent_ = 0; // the line's leading blanks, as lead() skips them
    // The indentation of the last entry line, or -1 after a section line:
    // a deeper line that is no entry is told it may be a value's next line.
    std::ptrdiff_t entryIndent_ = -1;

    RecordWriter writer_; // where the entries go
};

} // namespace direrizi

#endif
