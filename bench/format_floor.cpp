// SPDX-License-Identifier: MIT
// The least work that any reader of this format must do to list a file's
// entries, the floor that list-entries is measured against: it reads the
// file as the INI layer does, 64 KiB at a time; marks, 32 bytes at a time
// with SSE2, every byte the format gives a meaning to (LF, '=', '[', ']',
// ';', '#', CR, NUL and bytes from 0x80); visits each line and its first
// '=', and copies the name before it, less its trailing blanks, with a NUL
// into one store, mapped on huge pages where the system offers them,
// unless the line begins with ';', '#' or '['.
//
// It does nothing more: no check of any rule (a line without '=' is passed
// over, a NUL or a CR is only marked), no section kept, no index, no
// UTF-16, no listing and no output but its counts. So it is a floor, not a
// parser: what list-entries costs beyond it is the price of the format's
// rules and of the API.
//
//   format_floor FILE     prints the entries and the bytes stored, names
//                         and NULs
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
#include <emmintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCopy = 16; // names shorter than this go in one move

struct Marks {
    std::vector<uint32_t> lineFeeds, equals, others;
    explicit Marks(std::size_t bytes)
        : lineFeeds(bytes / 32 + 4), equals(bytes / 32 + 4), others(bytes / 32 + 4) {}
};

__attribute__((target("sse2"))) uint32_t bits(__m128i low, __m128i high, __m128i c)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, c))) |
           static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, c))) << 16;
}

// The n bytes at p, n a multiple of 32 (the buffer has room past its end).
__attribute__((target("sse2"))) void mark(const char *p, std::size_t n, Marks &m)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eq = _mm_set1_epi8('=');
    const __m128i open = _mm_set1_epi8('[');
    const __m128i close = _mm_set1_epi8(']');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        m.lineFeeds[i / 32] = bits(low, high, lf);
        m.equals[i / 32] = bits(low, high, eq);
        const auto eight = static_cast<uint32_t>(_mm_movemask_epi8(low)) |
                           static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
        m.others[i / 32] = bits(low, high, open) | bits(low, high, close) |
                           bits(low, high, semicolon) | bits(low, high, hash) |
                           bits(low, high, cr) | bits(low, high, nul) | eight;
    }
}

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
    uint32_t others = 0; // folded from the marks, so that none is left unmade
    std::size_t start = 0; // of the line being read, in the buffer
};

// The bytes before the '=' at to, less trailing blanks.
std::size_t nameLength(const char *from, const char *to)
{
    std::size_t n = static_cast<std::size_t>(to - from);
    while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t'))
        --n;
    return n;
}

void copyName(const char *from, const char *to, Walk &w)
{
    const std::size_t n = nameLength(from, to);
    // The store and the buffer have room past their ends: a short name goes
    // in one fixed move, not a call.
    std::memcpy(w.out, from, kCopy);
    for (std::size_t at = kCopy; at < n; at += kCopy)
        std::memcpy(w.out + at, from + at, kCopy);
    w.out[n] = '\0';
    w.out += n + 1;
    ++w.entries;
}

// The first set bit at or after bit `at`, or `none`: from a window of
// three words picked without a branch, since most lines are shorter.
std::size_t nextBit(const std::vector<uint32_t> &bits, std::size_t at, std::size_t none)
{
    std::size_t word = at / 32;
    uint32_t w = bits[word] >> (at % 32);
    std::size_t origin = at;
    const uint32_t second = bits[word + 1];
    const uint32_t third = bits[word + 2];
    origin = w == 0 ? (word + 1) * 32 : origin;
    w = w == 0 ? second : w;
    origin = w == 0 ? (word + 2) * 32 : origin;
    w = w == 0 ? third : w;
    for (word += 3; w == 0; ++word) {
        if (word * 32 >= none)
            return none;
        w = bits[word];
        origin = word * 32;
    }
    return std::min(none, origin + static_cast<std::size_t>(__builtin_ctz(w)));
}

// The lines of the n bytes at buffer, from each line feed to the next, and
// each line's first equals sign.
void visit(const char *buffer, std::size_t n, const Marks &m, Walk &w)
{
    for (std::size_t word = 0; word * 32 < n; ++word)
        w.others ^= m.others[word];
    for (;;) {
        const std::size_t lineFeed = nextBit(m.lineFeeds, w.start, n);
        if (lineFeed == n)
            return;
        const std::size_t equals = nextBit(m.equals, w.start, lineFeed);
        // A comment's or a section's '=' names nothing.
        const char first = buffer[w.start];
        if (equals < lineFeed && first != ';' && first != '#' && first != '[')
            copyName(buffer + w.start, buffer + equals, w);
        w.start = lineFeed + 1;
    }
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
    std::vector<char> buffer(2 * kReadSize + 64);
    Marks marks(buffer.size());
    Walk walk{store};
    std::size_t held = 0;
    for (;;) {
        if (buffer.size() < held + kReadSize + 64) {
            buffer.resize(2 * (held + kReadSize + 64));
            marks = Marks(buffer.size());
        }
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
        mark(buffer.data(), (n + 31) / 32 * 32, marks);
        walk.start = 0;
        visit(buffer.data(), n, marks, walk);
        if (got == 0)
            break;
        held = n - walk.start;
        std::memmove(buffer.data(), buffer.data() + walk.start, held);
    }
    (void)close(fd);
    std::printf("%llu %llu %u\n", static_cast<unsigned long long>(walk.entries),
                static_cast<unsigned long long>(walk.out - store), walk.others != 0 ? 1U : 0U);
    return 0;
}
