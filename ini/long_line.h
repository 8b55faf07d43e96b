// SPDX-License-Identifier: MIT
// A line of a names-only open that goes on past the stretch being read, kept
// as it goes by without holding it: what the rules of line_rules.h ask of a
// line (where its first non-blank byte, first separator, first and last ']'
// lie, where the blanks before them begin, and the bytes a name within
// INI_NAME_MAX can hold), found piece by piece. So a line of any length costs
// a name's bytes, and is read by the same rules as a line held whole: this
// only finds where bytes lie, and decides nothing.
#ifndef LONG_LINE_H
#define LONG_LINE_H

#include <cstddef>

#include <direrizi/ini_library.h>

#include "line_rules.h"

namespace direrizi {

template <Dialect kDialect>
class LongLine {
public:
    using Bytes = DialectBytes<kDialect>;

    // Whether a line is being kept, from its first piece to its end.
    bool active() const { return active_; }
    void begin();
    void end() { active_ = false; }

    // The next piece of the line's text, which holds no LF; a CR in it is
    // the line's end only as its last byte with the LF next.
    void add(const char *p, const char *end);

    // The line has ended, with its LF or the input's end: whether a CR
    // came that is not followed by the line's LF, and what was not found
    // made the text's size, as WholeLine gives a place it did not find.
    bool settle(bool ended);

    // The view that readLine reads: what line_rules.h's WholeLine answers,
    // for the places it asks of a line that it did not hold. Places are
    // offsets into the line.
    using Place = std::size_t;
    Place begin() const { return 0; }
    Place end() const { return size_; }
    static constexpr bool kReadsPast = false;
    bool readable(const char *, std::size_t) const { return false; }
    Place lead() const { return lead_; }
    char at(Place i) const { return i == lead_ ? leadByte_ : afterByte_; }
    const char *name(Place i) const
    {
        return i == nameStart_ ? name_ : head_ + (i - lead_);
    }
    Place separator(Place) const { return separator_; }
    Place firstClose(Place) const { return close_; }
    Place lastClose(Place) const { return lastClose_; }
    Place skipFrom(Place i) const { return i == lead_ + 1 ? nameStart_ : after_; }
    Place trimBefore(Place, Place) const { return closeTrim_; }
    Place trimmedEnd() const { return end_; }
    // What it kept of its bytes is the last non-blank one, which stands
    // for the last, blank or not, as a whole line's lastByte does.
    char lastByte() const { return lastByte_; }
    char last() const { return lastByte_; }
    Place nameEnd(Place, Place sep) const { return sep == size_ ? end_ : separatorTrim_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void scan(const char *p, const char *end);
    std::size_t trimmedBefore(const char *q, const char *from, std::size_t base) const;

    bool active_ = false;
    PieceReturns returns_;
    std::size_t size_ = 0;    // the text's bytes so far

    // Offsets into the line, kNone while not found.
    std::size_t lead_ = kNone;      // the first non-blank byte
    std::size_t nameStart_ = kNone; // the first non-blank byte after it
    std::size_t separator_ = kNone; // the first separator from lead_ on
    std::size_t separatorTrim_ = 0; // the end of the non-blanks before it
    std::size_t close_ = kNone;     // the first ']' after lead_
    std::size_t closeTrim_ = 0;     // the end of the non-blanks before it, from nameStart_
    std::size_t after_ = kNone;     // the first non-blank byte after close_
    std::size_t lastClose_ = kNone; // the last ']' after lead_
    std::size_t end_ = 0;           // the end of the last non-blank byte
    char leadByte_ = 0;
    char afterByte_ = 0;
    char lastByte_ = 0; // the byte before end_

    // The bytes from lead_ (an entry's name, a python section's after its
    // '[') and from nameStart_ (a default section's), as far as a name
    // within the limit reaches.
    std::size_t headLength_ = 0;
    std::size_t nameLength_ = 0;
    char head_[1 + INI_NAME_MAX] = {};
    char name_[INI_NAME_MAX] = {};
};

} // namespace direrizi

#endif
