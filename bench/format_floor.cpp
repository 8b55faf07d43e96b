// SPDX-License-Identifier: MIT
// No more work than the INI layer must do to list a file's entries, the
// floor that list-entries is measured against: it reads the file as the
// layer does, 64 KiB at a time; marks each 16 KiB stretch with the layer's
// own ByteMarks (its line feeds and equals signs, 32 bytes at a time with
// SSE2, and whether a NUL or a CR is there, which the layer must refuse);
// visits each line and its first '=' through the same bitmaps; and copies
// the name before it, less its trailing blanks, with a NUL into one store,
// mapped on huge pages from its first byte where the system offers them,
// unless the line begins with ';', '#' or '['.
//
// It does nothing more: no check of any rule (a line without '=' is passed
// over), no section kept, no index, no record, no UTF-16, no listing and no
// output but its counts. The layer does all of this and more, with the same
// reads, marks and copies, so list-entries cannot run below it on a file in
// UTF-8, whatever the machine: what it costs beyond it is the price of the
// format's rules and of the API.
//
//   format_floor FILE     prints the entries and the bytes stored, names
//                         and NULs, and 1 if a NUL or a CR was seen
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_marks.h"

namespace {

using direrizi::ByteMarks;

constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCopy = 16; // names shorter than this go in one move
constexpr std::size_t kSlack = 64; // past the buffer's bytes, for the moves

// One store for every name, as large as the file, on huge pages if offered.
char *mapStore(std::size_t bytes)
{
    const std::size_t size = (bytes + kCopy + kHugePage - 1) / kHugePage * kHugePage;
    void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char *store = static_cast<char *>(raw) +
                  (kHugePage - reinterpret_cast<uintptr_t>(raw) % kHugePage) % kHugePage;
    (void)madvise(store, size, MADV_HUGEPAGE);
    return store;
}

struct Walk {
    char *out;
    uint64_t entries = 0;
    bool odd = false; // a NUL or a CR seen
};

// The name before the '=' at to, less its trailing blanks, and a NUL.
void copyName(const char *from, const char *to, Walk &w)
{
    // As many names have one blank before the '=' as none: that one is
    // taken off without a branch, as the layer takes it off.
    std::size_t n = static_cast<std::size_t>(to - from);
    const char before = n > 0 ? from[n - 1] : '=';
    n -= static_cast<std::size_t>(before == ' ') | static_cast<std::size_t>(before == '\t');
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t'))
        --n;
    // The store and the buffer have room past their ends: a name goes in
    // fixed moves, inlined, and a short one in one.
    std::memcpy(w.out, from, kCopy);
    for (std::size_t at = kCopy; at < n; at += kCopy)
        std::memcpy(w.out + at, from + at, kCopy);
    w.out[n] = '\0';
    w.out += n + 1;
    ++w.entries;
}

void line(const char *p, const char *equals, const char *lineFeed, Walk &w)
{
    // A comment's or a section's '=' names nothing.
    if (equals < lineFeed && *p != ';' && *p != '#' && *p != '[')
        copyName(p, equals, w);
}

// The whole lines of [p, end), which the marks cover: where the first line
// not whole in it begins.
const char *lines(const char *p, const char *end, const ByteMarks &marks, Walk &w)
{
    for (;;) {
        const char *lineFeed = marks.nextLineFeed(p, end);
        if (lineFeed == end)
            return p;
        line(p, marks.nextEquals(p, lineFeed), lineFeed, w);
        p = lineFeed + 1;
    }
}

// The whole lines of [p, end), stretch by stretch: where the line that
// goes on past end begins.
const char *visit(const char *p, const char *end, ByteMarks &marks, Walk &w)
{
    while (p < end) {
        const char *stretch = std::min(end, p + ByteMarks::kSpan);
        w.odd = marks.mark(p, static_cast<std::size_t>(stretch - p)) || w.odd;
        const char *next = lines(p, stretch, marks, w);
        if (next == p) { // a line longer than a stretch, or the last one
            const auto *lineFeed = static_cast<const char *>(
                std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (lineFeed == nullptr)
                return p;
            const auto *equals = static_cast<const char *>(
                std::memchr(p, '=', static_cast<std::size_t>(lineFeed - p)));
            line(p, equals != nullptr ? equals : lineFeed, lineFeed, w);
            next = lineFeed + 1;
        }
        p = next;
    }
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: format_floor FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    char *const store = mapStore(static_cast<std::size_t>(info.st_size));
    if (store == nullptr) {
        std::perror("mmap");
        return 1;
    }
    // A line that goes on past a read is moved to the front, and the next
    // read lands after it.
    std::vector<char> buffer(2 * kReadSize + kSlack);
    const auto marks = std::make_unique<ByteMarks>();
    Walk walk{store};
    std::size_t held = 0;
    for (;;) {
        if (buffer.size() < held + kReadSize + kSlack)
            buffer.resize(2 * (held + kReadSize + kSlack));
        const ssize_t got = read(fd, buffer.data() + held, kReadSize);
        if (got < 0) {
            std::perror(argv[1]);
            return 1;
        }
        std::size_t n = held + static_cast<std::size_t>(got);
        if (got == 0) {
            if (held == 0)
                break;
            buffer[n++] = '\n'; // the last line, without its end
        }
        const char *rest = visit(buffer.data(), buffer.data() + n, *marks, walk);
        if (got == 0)
            break;
        held = static_cast<std::size_t>(buffer.data() + n - rest);
        std::memmove(buffer.data(), rest, held);
    }
    (void)close(fd);
    std::printf("%llu %llu %u\n", static_cast<unsigned long long>(walk.entries),
                static_cast<unsigned long long>(walk.out - store), walk.odd ? 1U : 0U);
    return 0;
}
