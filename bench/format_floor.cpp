// SPDX-License-Identifier: MIT
// The least work that listing a file's entry names needs, the floor that
// list-entries is measured against: read the file, find each line feed and
// each line's first '=', and copy the name before it, less its trailing
// blanks, with a NUL into one store, mapped on huge pages from its first
// byte where the system offers them; a line that begins with ';', '#' or
// '[' names nothing.
//
// With SSE2, where the processor has it, each line is taken from its first
// byte: the 64 bytes from there are searched for its line feed at once, in
// four compares of 16 bytes and no loop, and the first 32 for its '=',
// which are then the name's one move into the store; only a longer line is
// searched on. Nothing of the text is marked or kept.
//
// It is its own code, and nothing of the layer's: it keeps no marks of a
// stretch, checks no rule (a line without '=' is passed over), keeps no
// section or record, builds no index, reads no UTF-16 and lists nothing,
// so that what list-entries costs beyond it is all the layer's and the
// command's. It copies every entry name of a file in UTF-8, of a line that
// goes on past a read too, and the bench checks that it did.
//
//   format_floor FILE     prints the entries and the bytes stored, names
//                         and NULs
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define FLOOR_SSE2 __attribute__((target("sse2")))
#endif

namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCopy = 32;   // a name's move, and the search for its '='
constexpr std::size_t kWindow = 64; // the search for a line feed at once
constexpr std::size_t kSlack = kWindow + kCopy; // past the bytes read, for both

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
};

// Ends the name of the line at `line`, whose '=' is n bytes on, where the
// store holds the line's first kCopy bytes already: the rest of a long
// name, and its NUL.
inline void keep(const char *line, std::size_t n, Walk &w)
{
    if (*line == ';' || *line == '#' || *line == '[')
        return;
    // As many names have one blank before the '=' as none: that one goes
    // without a branch.
    const char before = n > 0 ? line[n - 1] : '=';
    n -= static_cast<std::size_t>(before == ' ') | static_cast<std::size_t>(before == '\t');
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
        --n;
    for (std::size_t at = kCopy; at < n; at += kCopy)
        std::memcpy(w.out + at, line + at, kCopy);
    w.out[n] = '\0';
    w.out += n + 1;
    ++w.entries;
}

// The line [line, lineFeed) searched for its '=' byte by byte.
void plainLine(const char *line, const char *lineFeed, Walk &w)
{
    const auto *equals = static_cast<const char *>(
        std::memchr(line, '=', static_cast<std::size_t>(lineFeed - line)));
    if (equals == nullptr)
        return;
    std::memcpy(w.out, line, kCopy);
    keep(line, static_cast<std::size_t>(equals - line), w);
}

// Every whole line of [data, data + n), byte by byte, for a processor
// without SSE2: where the line that goes on past n begins.
std::size_t plainLines(const char *data, std::size_t n, Walk &w)
{
    const char *line = data;
    const char *const end = data + n;
    for (const char *lineFeed;
         (lineFeed = static_cast<const char *>(
              std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) != nullptr;
         line = lineFeed + 1)
        plainLine(line, lineFeed, w);
    return static_cast<std::size_t>(line - data);
}

#ifdef FLOOR_SSE2
// A bit for each byte c among the 32 at p.
FLOOR_SSE2 inline uint32_t bits32(const char *p, __m128i c)
{
    const auto lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const auto hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, c))) |
           static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, c))) << 16;
}

// The line [line, lineFeed), its first kCopy bytes searched for an '=' at
// once and moved into the store as they are.
FLOOR_SSE2 inline void sse2Line(const char *line, const char *lineFeed, Walk &w)
{
    const auto length = static_cast<std::size_t>(lineFeed - line);
    uint32_t equals = bits32(line, _mm_set1_epi8('='));
    if (length < kCopy)
        equals &= (uint32_t{1} << length) - 1;
    if (equals == 0) {
        if (length > kCopy)
            plainLine(line, lineFeed, w);
        return;
    }
    std::memcpy(w.out, line, kCopy);
    keep(line, static_cast<std::size_t>(__builtin_ctz(equals)), w);
}

// Every whole line of [data, data + n), which has kSlack bytes of room past
// its end: where the line that goes on past n begins.
FLOOR_SSE2 std::size_t sse2Lines(const char *data, std::size_t n, Walk &w)
{
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const char *line = data;
    const char *const end = data + n;
    while (line < end) {
        const uint32_t near = bits32(line, lineFeeds);
        const uint32_t far = bits32(line + 32, lineFeeds);
        const char *lineFeed = line + __builtin_ctz(near != 0 ? near : far | 0x80000000U) +
                               (near != 0 ? 0 : 32);
        if ((near | far) == 0) { // a line longer than the window
            lineFeed = line + kWindow;
            for (uint32_t bits = 0; lineFeed < end; lineFeed += 32) {
                if ((bits = bits32(lineFeed, lineFeeds)) != 0) {
                    lineFeed += __builtin_ctz(bits);
                    break;
                }
            }
        }
        if (lineFeed >= end)
            break;
        sse2Line(line, lineFeed, w);
        line = lineFeed + 1;
    }
    return static_cast<std::size_t>(line - data);
}
#endif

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
#ifdef FLOOR_SSE2
    const auto lines = __builtin_cpu_supports("sse2") ? sse2Lines : plainLines;
#else
    const auto lines = plainLines;
#endif
    // A line that goes on past a read is moved to the front, and the next
    // read lands after it; the buffer grows for a line longer than a read.
    std::size_t capacity = 2 * kReadSize;
    auto *buffer = static_cast<char *>(std::malloc(capacity + kSlack));
    Walk w{store};
    std::size_t held = 0;
    for (;;) {
        if (buffer != nullptr && capacity < held + kReadSize) {
            capacity = 2 * (held + kReadSize);
            buffer = static_cast<char *>(std::realloc(buffer, capacity + kSlack));
        }
        if (buffer == nullptr) {
            std::perror("malloc");
            return 1;
        }
        const ssize_t got = read(fd, buffer + held, kReadSize);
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
        const std::size_t rest = lines(buffer, n, w);
        if (got == 0)
            break;
        held = n - rest;
        std::memmove(buffer, buffer + rest, held);
    }
    std::free(buffer);
    (void)close(fd);
    std::printf("%llu %llu\n", static_cast<unsigned long long>(w.entries),
                static_cast<unsigned long long>(w.out - store));
    return 0;
}
