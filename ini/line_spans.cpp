// SPDX-License-Identifier: MIT
#include "line_spans.h"

#include <cstring>
#include <utility>

#include "line_rules.h"
#include "reasons.h"

namespace direrizi {

namespace {

// What readLine tells of a line, as a LineSpan: the line read lies at
// `line`, which is offset `at` of the text.
template <Dialect kDialect>
class SpanReader {
public:
    using Line = WholeLine<kDialect, false>;

    SpanReader(const char *line, std::size_t at, bool bareNames, LineSpan &span)
        : line_(line), at_(at), bareNames_(bareNames), span_(span)
    {
    }

    bool blank(const Line &, const char *) { return kind(LineKind::Blank); }
    bool comment(const Line &, const char *at)
    {
        span_.comment = offset(at);
        return kind(LineKind::Comment);
    }
    bool section(const Line &line, const char *name, std::size_t length, const char *comment)
    {
        named(name, length);
        // A comment pointer equal to the line's end means none follows the ']', so the field keeps
        // kNone.
        if (comment != line.end())
            span_.comment = offset(comment);
        return kind(LineKind::Section);
    }
    bool entry(const Line &line, const char *name, std::size_t length, const char *separator,
               const char *value, const char *valueEnd)
    {
        named(name, length);
        // A separator at the line's end is one that was not found: a bare name keeps kNone for all
        // three places, which tells it from an entry whose value is empty.
        if (separator != line.end()) {
            span_.separator = offset(separator);
            span_.value = offset(value);
            span_.valueEnd = offset(valueEnd);
        }
        return kind(LineKind::Entry);
    }
    bool continuation(const Line &, const char *text, const char *end)
    {
        // Only the text's places are set; name and separator stay kNone, so the receiver has to
        // tie the line to the entry before it.
        span_.value = offset(text);
        span_.valueEnd = offset(end);
        return kind(LineKind::Continuation);
    }
    bool bad(const Line &, const char *reason)
    {
        span_.reason = reason;
        return kind(LineKind::Bad);
    }
    bool tooLong(const Line &, const char *what, std::size_t length)
    {
        span_.reason = reasons::nameTooLong(what, length);
        return kind(LineKind::Bad);
    }
    // Git's: the places as written, for a name that git hands out changed
    // (the section's lowercased, the subsection's escapes taken off) and a
    // value decoded from its bytes.
    bool gitSection(const Line &, const char *raw, const char *rawEnd, const char *,
                    std::size_t)
    {
        // The length comes from the raw bounds, so that name and nameLength cover the bytes in the
        // text.
        named(raw, static_cast<std::size_t>(rawEnd - raw));
        return kind(LineKind::Section);
    }
    bool gitEntry(const Line &line, const char *raw, const char *, std::size_t length,
                  const char *separator, const char *value, const char *valueEnd, bool, bool,
                  bool)
    {
        return entry(line, raw, length, separator, value, valueEnd);
    }
    bool gitGoesOn(const Line &, const char *text, const char *end, const GitValueState &, bool)
    {
        // continuation ignores its line argument, so a view of just this text will do.
        return continuation(Line(text, end), text, end);
    }
    // Nothing to close: each line's span is complete by itself.
    void valueEnds() {}
    bool bareNames() const { return bareNames_; }

private:
    // For a line at offset 10, a pointer 4 bytes into it gives 14. The pointer must not lie before
    // line_.
    std::size_t offset(const char *at) const
    {
        return at_ + static_cast<std::size_t>(at - line_);
    }
    void named(const char *name, std::size_t length)
    {
        span_.name = offset(name);
        span_.nameLength = length;
    }
    // True for a bad line too: the outcome travels in span_, and spansIn discards what readLine
    // returns.
    bool kind(LineKind kind)
    {
        span_.kind = kind;
        return true;
    }

    const char *line_;
    std::size_t at_;
    bool bareNames_;
    LineSpan &span_;
};

template <Dialect kDialect>
bool spansIn(const char *text, std::size_t length, const ReadOptions &options,
             const std::function<bool(const LineSpan &)> &each)
{
    const char *const end = text + length;
    const char *p = text;
    // Offsets still count from text, so after a mark the first line begins at 3. The length test
    // comes first to keep memcmp within a shorter text.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    // Kept outside the loop because how a line reads can depend on the lines before it.
    LineState state;
    // An empty text gives no lines, and a final line feed does not start another one.
    for (int32_t number = 1; p < end; ++number) {
        // A fresh span each time, so no place is left over from the previous line.
        LineSpan span;
        span.number = number;
        span.begin = static_cast<std::size_t>(p - text);
        const void *lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const bool ended = lf != nullptr;
        const char *lineEnd = ended ? static_cast<const char *>(lf) : end;
        // Taken before the CR is dropped. In "a=1\r\nb" the first line has end 3 and next 5; the
        // second has begin 5, and end and next both 6.
        span.next = static_cast<std::size_t>(lineEnd - text) + (ended ? 1 : 0);
        // Only a CR right before the LF belongs to the line end; one that ends the text without an
        // LF stays and makes the line bad. The lineEnd > p test keeps an empty line from looking
        // at the byte before it.
        if (ended && lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        span.end = static_cast<std::size_t>(lineEnd - text);
        // A WholeLine reads the byte past an empty line; the text's last
        // line, which has no line feed after it, is never empty.
        const char *const from = p;
        SpanReader<kDialect> reader(from, span.begin, options.bareNames, span);
        // Looked for before a stray CR, so a line with both is reported for its NUL and ends the
        // read.
        const bool nul = std::memchr(from, '\0', static_cast<std::size_t>(lineEnd - from)) != nullptr;
        if (nul)
            (void)reader.bad(WholeLine<kDialect, false>(from, lineEnd), reasons::kNulByte);
        else if (std::memchr(from, '\r', static_cast<std::size_t>(lineEnd - from)) != nullptr)
            (void)reader.bad(WholeLine<kDialect, false>(from, lineEnd), reasons::kStrayReturn);
        else
            (void)readLine<kDialect, true>(WholeLine<kDialect, false>(from, lineEnd), state,
                                           reader);
        // The callback runs first, so a line with a NUL is still handed on. False therefore means
        // either that the callback stopped or that a NUL was met.
        if (!each(span) || nul)
            return false;
        // next is always past begin, so the loop moves on even over empty lines.
        p = text + span.next;
    }
    return true;
}

} // namespace

bool readSpans(const char *text, std::size_t length, const ReadOptions &options,
               const std::function<bool(const LineSpan &)> &each)
{
    // Turns the run-time dialect into a template argument once, so the choice is not made again
    // for each line.
    switch (options.dialect) {
    case Dialect::Python: return spansIn<Dialect::Python>(text, length, options, each);
    case Dialect::Git: return spansIn<Dialect::Git>(text, length, options, each);
    case Dialect::Default: break;
    }
    return spansIn<Dialect::Default>(text, length, options, each);
}

} // namespace direrizi
