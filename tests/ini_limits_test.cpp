// SPDX-License-Identifier: MIT
// The limits on the input's size and on its count of entries and sections,
// for files, descriptors, pipes and text, in UTF-8 and UTF-16. The tests
// that read hundreds of MiB build, with SLOW_TESTS defined, into a program
// of their own, labelled slow, that memcheck and the package build leave out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "ini_test_support.h"
#include "utf16_text.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

const std::string tooLargeReason =
    ": longer than the " + std::to_string(INI_SIZE_MAX) + " bytes that an INI file may have";

#ifndef SLOW_TESTS

// A sparse file of the given size: no disk blocks, nothing to read but zeros.
class SparseFile : public TempFile {
public:
    explicit SparseFile(off_t size) : TempFile("") { EXPECT_EQ(truncate(path(), size), 0); }
};

TEST(Limits, ARegularFileOverTheLimitIsRefusedUnread)
{
    for (const off_t size : {static_cast<off_t>(INI_SIZE_MAX) + 1, off_t{3} << 30}) {
        SparseFile file(size);
        IniHandle ini = nullptr;
        IniError error;
        EXPECT_EQ(iniFileOpen(file.path(), &ini, &error), INI_ERROR_TOO_LARGE) << size;
        EXPECT_EQ(ini, nullptr);
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.message, file.path() + tooLargeReason);
    }
}

TEST(Limits, ADescriptorIsJudgedByWhatLiesPastItsOffset)
{
    // A file over the limit, of which only the text at its end is still to
    // be read: a hole of INI_SIZE_MAX zeros, then a section.
    const std::string text = "[s]\nk=1\n";
    SparseFile file(static_cast<off_t>(INI_SIZE_MAX));
    const int fd = open(file.path(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), static_cast<off_t>(INI_SIZE_MAX)),
              static_cast<ssize_t>(text.size()));
    ASSERT_EQ(lseek(fd, static_cast<off_t>(INI_SIZE_MAX), SEEK_SET),
              static_cast<off_t>(INI_SIZE_MAX));
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpenFd(fd, "standard input", &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);
    close(fd);
}

// One byte in, a file one past the limit leaves exactly the limit to read:
// it is read, and refused only for what it holds (a hole's NULs), not for
// its size.
TEST(Limits, ADescriptorOneByteInWithTheLimitLeftIsRead)
{
    SparseFile file(static_cast<off_t>(INI_SIZE_MAX) + 1);
    const int fd = open(file.path(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpenFd(fd, "in", &ini, &error), INI_ERROR_SYNTAX);
    EXPECT_STREQ(error.message, "in:1: NUL byte in the line");
    close(fd);
}

// A NUL fails its line at once, so an endless input of them is refused at
// line 1 without reading on.
TEST(Limits, AnEndlessInputOfNulsIsRefusedAtItsFirstByte)
{
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpen("/dev/zero", &ini, &error), INI_ERROR_SYNTAX);
    EXPECT_STREQ(error.message, "/dev/zero:1: NUL byte in the line");

    const int fd = open("/dev/zero", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(iniFileOpenFd(fd, "standard input", &ini, &error), INI_ERROR_SYNTAX);
    EXPECT_STREQ(error.message, "standard input:1: NUL byte in the line");
    EXPECT_EQ(ini, nullptr);
    close(fd);
}

TEST(Limits, TextOverTheLimitIsRefusedUnread)
{
    // Address space that faults on any access, so a single byte read fails.
    const std::size_t length = INI_SIZE_MAX + 1;
    void *text = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    ASSERT_NE(text, MAP_FAILED);
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpenText(static_cast<const char *>(text), length, "big.ini", &ini, &error),
              INI_ERROR_TOO_LARGE);
    EXPECT_EQ(error.message, "big.ini" + tooLargeReason);
    munmap(text, length);
}

#else // the tests that read hundreds of MiB

using namespace std::chrono_literals;

// `length` bytes (a whole number of MiB) of comment lines, but for an entry
// of section s at the end: input that reaches the size limit without
// reaching the count limit, quick to make and to parse.
bool writeComments(int fd, std::size_t length)
{
    constexpr std::size_t kLine = 1024;
    std::string block;
    while (block.size() < (std::size_t{1} << 20))
        block += "; " + std::string(kLine - 3, 'c') + "\n";
    for (std::size_t written = block.size(); written < length; written += block.size())
        if (!writeAll(fd, block))
            return false;
    const std::string tail = "\n[s]\nk=1\n";
    return writeAll(fd, block.replace(block.size() - tail.size(), tail.size(), tail));
}

TEST(Limits, InputOfExactlyTheLimitIsRead)
{
    TempFile file("");
    const int out = open(file.path(), O_WRONLY);
    ASSERT_GE(out, 0);
    ASSERT_TRUE(writeComments(out, INI_SIZE_MAX));
    close(out);
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);

    WrittenPipe in([](int fd, const std::shared_future<void> &) {
        (void)writeComments(fd, INI_SIZE_MAX);
    });
    ASSERT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);
}

// Valid input that goes on past the limit and has no end while the reader
// waits: the open is refused one byte past the limit, and reads no more.
TEST(Limits, AnEndlessInputOfCommentsIsRefusedOneBytePastTheLimit)
{
    bool readerWaited = false;
    {
        WrittenPipe in([&readerWaited](int fd, const std::shared_future<void> &readerDone) {
            (void)(writeComments(fd, INI_SIZE_MAX) && writeAll(fd, ";rest"));
            readerWaited = readerDone.wait_for(30s) == std::future_status::timeout;
        });
        IniHandle ini = nullptr;
        IniError error;
        EXPECT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_ERROR_TOO_LARGE);
        EXPECT_EQ(error.message, "standard input" + tooLargeReason);
        EXPECT_EQ(ini, nullptr);
        std::string left(4, '\0');
        for (std::size_t got = 0; got < left.size();) {
            const ssize_t n = read(in.fd(), &left[got], left.size() - got);
            ASSERT_GT(n, 0);
            got += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(left, "rest") << "what lies past the byte over the limit is left unread";
        in.readerDone();
    }
    EXPECT_FALSE(readerWaited) << "the open waited for input past the limit";
}

const std::string countReason = ": more than the " + std::to_string(INI_COUNT_MAX) +
                                " entries and sections that an INI file may have";

// What opening text through a pipe gives: status, line, message and, on
// success, the measure of section a (a handle of 16 Mi names is not listed).
struct Counted {
    IniStatus status = INI_OK;
    int32_t line = 0;
    std::string message;
    int64_t measure = -1;

    bool operator==(const Counted &o) const
    {
        return status == o.status && line == o.line && message == o.message &&
               measure == o.measure;
    }
};

void PrintTo(const Counted &c, std::ostream *out)
{
    *out << "status " << c.status << " line " << c.line << " \"" << c.message << "\" measure "
         << c.measure;
}

Counted countedFrom(bool pipe, const std::string &text)
{
    IniHandle ini = nullptr;
    IniError error;
    IniStatus status;
    if (pipe) {
        WrittenPipe in([&text](int fd, const std::shared_future<void> &) {
            (void)writeAll(fd, text);
        });
        status = iniFileOpenFd(in.fd(), "test.ini", &ini, &error);
        in.readerDone();
    } else {
        status = iniFileOpenText(text.data(), text.size(), "test.ini", &ini, &error);
    }
    Counted c{status, error.line, error.message,
              status == INI_OK ? iniObjectMeasure(ini, "a") : -1};
    iniFileClose(ini);
    return c;
}

// Entries with empty names, two bytes each: the count limit in 32 MiB. An
// entry or section counts once its line is known to be good, so a fault on
// the line that would pass the limit is that line's own fault.
TEST(Limits, TheCountOfEntriesAndSectionsHasALimit)
{
    constexpr int32_t kPast = static_cast<int32_t>(INI_COUNT_MAX) + 1; // the line after "=\n"
    const std::string base8 = [] {
        std::string base = "[a]\n";
        for (std::size_t i = 2; i < INI_COUNT_MAX; ++i)
            base += "=\n"; // with [a], one short of the limit
        return base;
    }();
    const std::string base16 = markedUtf16(base8, Utf16Order::Little);
    const int64_t full = static_cast<int64_t>(INI_COUNT_MAX - 1);
    const Counted over{INI_ERROR_TOO_LARGE, 0, "test.ini" + countReason, -1};
    const auto fault = [](const char *reason) {
        return Counted{INI_ERROR_SYNTAX, kPast,
                       "test.ini:" + std::to_string(kPast) + ": " + reason, -1};
    };
    const struct {
        const char *behaviour;
        std::string more;                  // UTF-8, after base; none for UTF-16 only
        std::string more16;                // where it is not more in UTF-16
        Counted expected;
        std::optional<Counted> expected16; // where it differs
    } cases[] = {
        {"an entry reaches the limit", "=\n", "", {INI_OK, 0, "", full}, {}},
        {"a section seen before is not counted again", "=\n[a]\n", "", {INI_OK, 0, "", full},
         {}},
        {"an entry past the limit", "=\n=\n", "", over, {}},
        {"a section past the limit", "=\n[b]\n", "", over, {}},
        {"a last line past the limit", "=\n=", "", over, {}},
        {"a last section line past the limit", "=\n[b]", "", over, {}},
        {"a NUL on the entry line past the limit", "=\n=\0\n"s, "",
         fault("NUL byte in the line"), fault("NUL character in the line")},
        {"a stray CR on the entry line past the limit", "=\n=1\r2\n", "",
         fault("carriage return not followed by a line feed"), {}},
        {"a stray CR ending the input past the limit", "=\n=\r", "",
         fault("carriage return not followed by a line feed"), {}},
        {"text after the section line past the limit", "=\n[b] x\n", "",
         fault("text after the ']' of a section line"), {}},
        {"a lone low surrogate on the entry line past the limit", "",
         utf16("=\n=", Utf16Order::Little) + "\x00\xDC"s + utf16("\n", Utf16Order::Little),
         Counted{}, fault("unpaired surrogate in UTF-16 input")},
    };
    for (const auto &c : cases) {
        for (const bool pipe : {false, true}) {
            if (!c.more.empty()) {
                EXPECT_EQ(countedFrom(pipe, base8 + c.more), c.expected)
                    << c.behaviour << ", pipe " << pipe;
            }
            const std::string more16 = c.more16.empty() ? utf16(c.more, Utf16Order::Little)
                                                        : c.more16;
            EXPECT_EQ(countedFrom(pipe, base16 + more16), c.expected16.value_or(c.expected))
                << c.behaviour << " in UTF-16, pipe " << pipe;
        }
    }
}

// An open with options reads with a parser of its own, which counts as
// the default open's does: an entry of the default format with its value
// kept, or of the python dialect, may reach the limit and not pass it.
TEST(Limits, AnOpenWithOptionsHasTheSameCount)
{
    const auto opened = [](const std::string &line, uint32_t flags, std::size_t entries) {
        std::string text = "[a]\n";
        text.reserve(text.size() + line.size() * entries);
        for (std::size_t i = 0; i < entries; ++i)
            text += line;
        const IniOptions options{flags, nullptr, nullptr};
        IniHandle ini = nullptr;
        IniError error;
        const IniStatus status =
            iniFileOpenTextWith(text.data(), text.size(), "test.ini", &options, &ini, &error);
        Counted c{status, error.line, error.message,
                  status == INI_OK ? iniObjectMeasure(ini, "a") : -1};
        iniFileClose(ini);
        return c;
    };
    const Counted over{INI_ERROR_TOO_LARGE, 0, "test.ini" + countReason, -1};
    const std::size_t room = INI_COUNT_MAX - 1; // the entries beside section a
    const auto full = static_cast<int64_t>(room);
    EXPECT_EQ(opened("=\n", INI_KEEP_VALUES, room), (Counted{INI_OK, 0, "", full}));
    EXPECT_EQ(opened("=\n", INI_KEEP_VALUES, room + 1), over);
    EXPECT_EQ(opened("k=\n", INI_KEEP_VALUES | INI_DIALECT_PYTHON, room),
              (Counted{INI_OK, 0, "", 2 * full}));
    EXPECT_EQ(opened("k=\n", INI_KEEP_VALUES | INI_DIALECT_PYTHON, room + 1), over);
}

// The limit counts the bytes read, not the UTF-8 they make: text of
// exactly INI_SIZE_MAX bytes of UTF-16 opens (in slices: it would take
// 768 MiB more at once), one unit more is refused.
TEST(Limits, Utf16TextIsCountedInTheBytesRead)
{
    std::string in;
    in.reserve(INI_SIZE_MAX + 2);
    in = markedUtf16("k=1\n; ", Utf16Order::Little);
    in.resize(INI_SIZE_MAX - 2, 'c'); // "cc" is U+6363, comment text like any other
    in += utf16("\n", Utf16Order::Little);
    EXPECT_EQ(fromText(in), "[] k");
    in += utf16("\n", Utf16Order::Little);
    EXPECT_EQ(fromText(in), "test.ini: longer than the " + std::to_string(INI_SIZE_MAX) +
                                " bytes that an INI file may have");
}

#endif

} // namespace
