// SPDX-License-Identifier: MIT
// Reads INI text into a handle piece by piece, as it comes, by the rules of
// line_rules.h: every open goes through here, in one of six builds, for
// the dialect and for values kept or not, so that an open pays for no
// option it did not ask for. It finds each line's end and each stretch's
// NULs and CRs, hands every line to readLine, and makes records of what it
// says. A line that goes on past the stretch being read is gathered where
// its record will lie when the open keeps values, and kept without its
// bytes (long_line.h) when it keeps names only, so that such an open holds
// at most a name of any line.
#ifndef PARSER_H
#define PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_marks.h"
#include "byte_order_mark.h"
#include "ini_document.h"
#include "line_rules.h"
#include "long_line.h"
#include "read_options.h"
#include "record_writer.h"

namespace direrizi {

// Why an open failed: a line's fault, or a limit's at line 0.
struct ReadFailure {
    IniStatus status = INI_OK;
    int32_t line = 0;
    std::string reason;
};

template <Dialect kDialect, bool kValues>
class Parser {
public:
    Parser(Document &document, const ReadOptions &options);

    // The next piece of the input, of any length. False once the input has
    // broken the format or a limit, as failure() says; no piece may follow
    // then. Throws std::bad_alloc.
    bool feed(const char *p, const char *end);

    // The end of the input: false as feed's.
    bool finish();

    const ReadFailure &failure() const { return failure_; }

    // Reads the input from its first byte as text, a byte-order mark there
    // too: the input's own mark has been read before, as UTF-16's is.
    void markRead() { mark_.markRead(); }

    // Fails the open at the line being read, for a fault found in the input
    // before it reached the parser (in transcoding it): false.
    bool reject(const std::string &reason) { return fail(INI_ERROR_SYNTAX, reason); }

    // What readLine tells of each line (line_rules.h), made into records.
    template <typename Line, typename Place = typename Line::Place>
    bool blank(const Line &line, Place at);
    template <typename Line, typename Place = typename Line::Place>
    bool comment(const Line &, Place) { return true; }
    template <typename Line, typename Place = typename Line::Place>
    bool section(const Line &line, Place name, std::size_t length, Place comment);
    template <typename Line, typename Place = typename Line::Place>
    bool entry(const Line &line, Place name, std::size_t length, Place separator, Place value,
               Place valueEnd);
    template <typename Line, typename Place = typename Line::Place>
    bool continuation(const Line &line, Place text, Place end);
    template <typename Line>
    bool bad(const Line &, const char *reason) { return bad(reason); }
    template <typename Line>
    bool tooLong(const Line &, const char *what, std::size_t length);
    void valueEnds() { closeValue(); }
    // The git dialect's (git_line.h): names as git gives them, from the
    // scanner's buffers, and values decoded where their record lies.
    template <typename Line, typename Place = typename Line::Place>
    bool gitSection(const Line &, Place, Place, const char *name, std::size_t length)
    {
        return writer_.addSection(name, length) || overCount();
    }
    template <typename Line, typename Place = typename Line::Place>
    bool gitEntry(const Line &line, Place raw, const char *name, std::size_t length,
                  Place separator, Place value, Place valueEnd, bool plain, bool goesOn,
                  bool lower);
    template <typename Line, typename Place = typename Line::Place>
    bool gitGoesOn(const Line &line, Place text, Place end, const GitValueState &from,
                   bool goesOn);
    // Not inline, so that the loop of lines keeps no register for it.
    __attribute__((noinline)) bool bareNames() const { return options_.bareNames; }
    template <typename Line>
    void note(const Line &, const char *note) { tell(note); }

private:
    // What the marks of a stretch find beside its line feeds.
    // A names-only git open decodes no value, and checks one by all its
    // stops but tab, a blank that decoding makes a space.
    static constexpr Separators kSeparators =
        kDialect == Dialect::Python ? Separators::EqualsOrColon
        : kDialect != Dialect::Git  ? Separators::Equals
        : kValues                   ? Separators::GitStops
                                    : Separators::GitChecks;
    // The default format builds the loop of lines twice, with kNoted for an
    // open with INI_NOTES and without for every other, so that only the
    // one that asked pays for the notes; the python dialect has no notes,
    // and its open with INI_NOTES takes its one loop (kNotes false).
    static constexpr bool kNotes = kDialect == Dialect::Default;

    // Each stretch is read by one function, flattened, in which every call
    // below is inlined: so that no record's store is left as a call, and
    // where the processor has SSE2, by one built for it.
    bool text(const char *p, const char *end);
    template <bool kNoted>
    bool stretches(const char *p, const char *end);
    template <bool kNoted>
    __attribute__((noinline, flatten)) bool stretch(const char *p, const char *end);
    template <bool kNoted>
    __attribute__((noinline, flatten, target("sse2"))) bool stretchSse2(const char *p,
                                                                       const char *end);
    template <bool kNoted>
    __attribute__((always_inline)) bool readStretch(const char *p, const char *end);
    template <bool kDirty, bool kNoted>
    __attribute__((always_inline)) bool readWholeLines(const char *p, const char *end,
                                                   const char *nul);
    template <bool kMarked, bool kNoted>
    bool wholeLine(const char *p, const char *end, bool returns, bool ended, const char *limit);
    void carry(const char *p, const char *end);
    template <bool kNoted>
    bool carried(bool ended);
    __attribute__((noinline, cold)) void tell(const char *note);
    // Whether a line that began in an earlier stretch is being carried.
    bool carrying() const { return kValues ? gathered_ != 0 : long_.active(); }
    bool bad(const char *reason);
    bool fail(IniStatus status, const std::string &reason);

    bool counted() { return writer_.counted() || overCount(); }
    // An entry's run opened where none is (opens), and the entry counted:
    // false past the count limit.
    bool entryCounted(bool &opens)
    {
        opens = !writer_.runOpen();
        return (!opens || openRun()) && counted();
    }
    bool overCount();
    bool openRun();
    template <typename Line>
    char *store(const Line &line, bool opens, const char *name, std::size_t length,
                const char *value, uint32_t valueLength);
    void goOn(const char *text, std::size_t length);
    void closeValue();
    char *room(std::size_t more);

    Document &document_;
    RecordWriter writer_;
    const ReadOptions options_;
    ReadFailure failure_;

    const bool sse2_;
    ByteOrderMark mark_;
    ByteMarks marks_;
    int32_t line_ = 1;
    LineState state_;

    // Keeping values, a line that goes on past the stretch is gathered in
    // the entry store, just past its write position (RecordStore::widen),
    // and becomes its record where it lies: so a line is never held twice,
    // however long. Keeping names, such a line is kept without its bytes.
    std::size_t gathered_ = 0;
    LongLine<kDialect> long_;

    // Keeping values in the python dialect, the current entry's record, the
    // store's last, while its value may still grow by the lines that go on
    // with it: each is added to it where it lies. The line feeds of blank
    // lines are added as they come, and those at its end taken back when it
    // ends (each open record counts its own from 0).
    char *open_ = nullptr;
    std::size_t openName_ = 0;
    std::size_t trailing_ = 0;
};

extern template class Parser<Dialect::Default, false>;
extern template class Parser<Dialect::Default, true>;
extern template class Parser<Dialect::Python, false>;
extern template class Parser<Dialect::Python, true>;
extern template class Parser<Dialect::Git, false>;
extern template class Parser<Dialect::Git, true>;

} // namespace direrizi

#endif
