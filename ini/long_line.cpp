// SPDX-License-Identifier: MIT
#include "long_line.h"

#include <algorithm>
#include <cstring>

namespace direrizi {

namespace {

// Appends what of [p, end) fits the room left in `to`, which holds `kept`.
void keep(char *to, std::size_t &kept, std::size_t room, const char *p, const char *end)
{
    const std::size_t n = std::min(room - kept, static_cast<std::size_t>(end - p));
    std::memcpy(to + kept, p, n);
    kept += n;
}

} // namespace

template <Dialect kDialect>
void LongLine<kDialect>::begin()
{
    active_ = true;
    returns_ = {};
    size_ = end_ = 0;
    lead_ = nameStart_ = separator_ = close_ = after_ = lastClose_ = kNone;
    headLength_ = nameLength_ = 0;
}

template <Dialect kDialect>
void LongLine<kDialect>::add(const char *p, const char *end)
{
    if (const char *const cr = returns_.take(p, end))
        scan(p, cr);
}

// The end of the non-blank bytes before q, looked for back from q to from
// (the piece's start, at offset base), and before the piece where none is.
template <Dialect kDialect>
std::size_t LongLine<kDialect>::trimmedBefore(const char *q, const char *from,
                                              std::size_t base) const
{
    while (q > from && Bytes::blank(q[-1]))
        --q;
    return q > from ? base + static_cast<std::size_t>(q - from) : end_;
}

template <Dialect kDialect>
void LongLine<kDialect>::scan(const char *p, const char *end)
{
    const std::size_t base = size_;
    size_ += static_cast<std::size_t>(end - p);
    // Where the byte at offset lies in the piece, or the piece's start for
    // one before it.
    const auto from = [&](std::size_t offset) { return offset > base ? p + (offset - base) : p; };
    const auto offsetOf = [&](const char *q) { return base + static_cast<std::size_t>(q - p); };
    const char *q = p;
    if (lead_ == kNone) {
        while (q < end && Bytes::blank(*q))
            ++q;
        if (q == end)
            return;
        lead_ = offsetOf(q);
        leadByte_ = *q;
    }
    keep(head_, headLength_, sizeof head_, q, end);
    // From here on, the bytes after the first non-blank one.
    const char *const afterLead = from(lead_ + 1);
    if (nameStart_ == kNone) {
        const char *r = afterLead;
        while (r < end && Bytes::blank(*r))
            ++r;
        if (r != end) {
            nameStart_ = offsetOf(r);
            keep(name_, nameLength_, sizeof name_, r, end);
        }
    } else {
        keep(name_, nameLength_, sizeof name_, p, end);
    }
    if (separator_ == kNone) {
        const char *r = q;
        while (r < end && !Bytes::separator(*r))
            ++r;
        if (r != end) {
            separator_ = offsetOf(r);
            separatorTrim_ = std::max(lead_, trimmedBefore(r, p, base));
        }
    }
    if (close_ == kNone) {
        const char *const r = findByte(afterLead, end, ']');
        if (r != end) {
            close_ = offsetOf(r);
            closeTrim_ = std::max(nameStart_, trimmedBefore(r, p, base));
        }
    }
    if (close_ != kNone && after_ == kNone) {
        const char *r = from(close_ + 1);
        while (r < end && Bytes::blank(*r))
            ++r;
        if (r != end) {
            after_ = offsetOf(r);
            afterByte_ = *r;
        }
    }
    if (afterLead < end) {
        if (const void *r = memrchr(afterLead, ']', static_cast<std::size_t>(end - afterLead)))
            lastClose_ = offsetOf(static_cast<const char *>(r));
    }
    end_ = trimmedBefore(end, q, offsetOf(q));
    if (end_ > base)
        lastByte_ = p[end_ - 1 - base];
}

template <Dialect kDialect>
bool LongLine<kDialect>::settle(bool ended)
{
    for (std::size_t *place : {&lead_, &nameStart_, &separator_, &close_, &after_, &lastClose_})
        if (*place == kNone)
            *place = size_;
    return returns_.stray || (returns_.held && !ended);
}

template class LongLine<Dialect::Default>;
template class LongLine<Dialect::Python>;

} // namespace direrizi
