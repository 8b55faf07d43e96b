// The INI library layer: the file format it reads, what it rejects, and the
// cursor contract the listing relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <pthread.h>
#include <optional>
#include <fcntl.h>
#include <string>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "case_name.h"
#include "ini_document.h"
#include "text_input.h"
#include "utf16_text.h"
#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

struct Opened {
    IniHandle ini = nullptr;
    IniError error{}; // before status, which fills it
    IniStatus status;

    explicit Opened(const std::string &text)
        : status(iniFileOpenText(text.data(), text.size(), "test.ini", &ini, &error)) {}
    ~Opened() { iniFileClose(ini); }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
};

Names entriesOf(IniHandle ini, const std::string &section)
{
    Names names;
    char name[INI_NAME_MAX + 1];
    iniObjectSeek(ini, section.c_str());
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        iniProperty(ini, name);
        names.emplace_back(name);
    }
    return names;
}

Names sectionsOf(IniHandle ini)
{
    Names names;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        names.emplace_back(name);
    }
    return names;
}

const std::string longName(INI_NAME_MAX, 'n');

struct FormatCase {
    const char *behaviour;
    std::string text;
    std::string section;
    Names entries;
};

// Named by its behaviour; its raw bytes would show padding.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.behaviour;
}


const FormatCase formatCases[] = {
    {"entries belong to the section above them", "[a]\nx=1\ny=2\n[b]\nz=3\n", "a", {"x", "y"}},
    {"blanks around names are trimmed", "  [ sec one ]  \n\t key name \t= v\n", "sec one",
     {"key name"}},
    {"an entry may have an empty name", "[s]\n= v\n  =\n", "s", {"", ""}},
    {"comments and blank lines are skipped", "; c\n# c\n\n[s]\n  ; x=1\n\t# y=2\n \t\nz=3\n",
     "s", {"z"}},
    {"a comment may follow a section's bracket", "[s] ; note\nk=v\n[t]\t# note\nm=v\n", "t",
     {"m"}},
    // A last line with no line end is read byte by byte, not as a whole line.
    {"a last line that is a semicolon comment", "[s]\nk=1\n; m=2", "s", {"k"}},
    {"a last line that is a hash comment", "[s]\nk=1\n# m=2", "s", {"k"}},
    {"a semicolon comment after the last line's bracket", "k=1\n[s] ; m=2", "s", {}},
    {"a hash comment after the last line's bracket", "k=1\n[s] # m=2", "s", {}},
    {"CRLF line ends", "[s]\r\nk=v\r\nm=\r\n", "s", {"k", "m"}},
    {"a last line without a line end", "[s]\nk=v", "s", {"k"}},
    {"a blank CRLF line is skipped", "[s]\r\n\r\nk=v\r\n\r\n", "s", {"k"}},
    {"a byte order mark at the start is skipped", "\xEF\xBB\xBF[s]\nk=1\n", "s", {"k"}},
    {"a byte order mark elsewhere is part of a name", "[s]\n\xEF\xBB\xBFk=1\n", "s",
     {"\xEF\xBB\xBFk"}},
    {"only the first of two byte order marks is skipped", "\xEF\xBB\xBF\xEF\xBB\xBFk=1\n", "",
     {"\xEF\xBB\xBFk"}},
    {"names are bytes, unchanged", "[s]\n\xff\x01K Ey;#[x]=1\n", "s", {"\xff\x01K Ey;#[x]"}},
    // Past the first entry, each is found by its first byte, which only a
    // line's end could make look like a record of another kind.
    {"a later name may begin with a control byte", "[s]\na=1\n\vb=2\n\fc=3\n", "s",
     {"a", "\vb", "\fc"}},
    {"the name ends at the first equals sign", "[s]\na = b = c\n", "s", {"a"}},
    {"a repeated name is kept each time", "[s]\nk=1\nk=2\n", "s", {"k", "k"}},
    {"a repeated section continues the first", "[a]\nx=1\n[b]\ny=1\n[a]\nz=1\n", "a",
     {"x", "z"}},
    {"section names are matched with their case", "[Sec]\nk=1\n", "sec", {}},
    {"entries before any section are in the unnamed one", "k=1\n[s]\nm=2\n", "", {"k"}},
    {"empty brackets name the unnamed section", "k=1\n[ ]\nm=2\n", "", {"k", "m"}},
    {"a section may have no entries", "[s]\n[t]\nk=1\n", "s", {}},
    {"a missing section has no entries", "[s]\nk=1\n", "t", {}},
    {"the longest name is accepted", "[s]\n" + longName + "=1\n", "s", {longName}},
    {"the longest section name is accepted", "[" + longName + "]\nk=1\n", longName, {"k"}},
    {"an empty file has no sections", "", "", {}},
};

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, DeliversTheSectionsEntriesInFileOrder)
{
    const FormatCase &c = GetParam();
    Opened file(c.text);
    ASSERT_EQ(file.status, INI_OK) << file.error.message;
    EXPECT_EQ(entriesOf(file.ini, c.section), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Rules, Format, ::testing::ValuesIn(formatCases),
                         ByBehaviour());

TEST(Format, SectionsAreWalkedInFileOrderOnceEach)
{
    Opened file("k=0\n[b]\nx=1\n[a]\n[b]\ny=2\n[c]\n");
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(sectionsOf(file.ini), (Names{"", "b", "a", "c"}));
}

struct ErrorCase {
    const char *behaviour;
    std::string text;
    int32_t line;
    const char *message;
};

// Named by its behaviour; its raw bytes would show padding.
void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.behaviour;
}


const ErrorCase errorCases[] = {
    {"a line with no equals sign", "[s]\nk=1\njunk\n", 3,
     "test.ini:3: line is neither a section, an entry with '=', nor a comment"},
    {"a section line without its bracket", "[s]\n[t\n", 2, "test.ini:2: section line without ']'"},
    {"text after a section's bracket", "[s] x\n", 1,
     "test.ini:1: text after the ']' of a section line"},
    {"an entry name over the limit", "[s]\n" + longName + "n=1\n", 2,
     "test.ini:2: entry name is 1004 bytes long, more than 1003"},
    {"a section name over the limit", "k=1\n[" + longName + "n]\n", 2,
     "test.ini:2: section name is 1004 bytes long, more than 1003"},
    {"a NUL byte", "[s]\nk\0=1\n"s, 2, "test.ini:2: NUL byte in the line"},
    {"a NUL byte in a comment", "; \0\n"s, 1, "test.ini:1: NUL byte in the line"},
    {"a carriage return inside a line", "[s]\nk\r=1\n", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a carriage return as the only line end", "[s]\rk=1\n", 1,
     "test.ini:1: carriage return not followed by a line feed"},
    {"a carriage return at the very end", "[s]\nk=v\r", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a NUL after a stray carriage return weighs more", "[s]\nk=\r1\0\r\n"s, 2,
     "test.ini:2: NUL byte in the line"},
    {"a NUL after an entry name over the limit weighs more", "[s]\n" + longName + "n=1\0\n"s,
     2, "test.ini:2: NUL byte in the line"},
    {"a NUL after a section name over the limit weighs more", "[" + longName + "n] \0\n"s, 1,
     "test.ini:1: NUL byte in the line"},
    {"a stray carriage return outweighs text after a bracket", "[s] x\ry\n", 1,
     "test.ini:1: carriage return not followed by a line feed"},
    {"a stray carriage return outweighs an entry name over the limit",
     "[s]\n" + longName + "n=1\r2\n", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a stray carriage return outweighs a section name over the limit",
     "[" + longName + "n]\r\r\n", 1, "test.ini:1: carriage return not followed by a line feed"},
};

class Rejected : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Rejected, FailsNamingTheLine)
{
    const ErrorCase &c = GetParam();
    Opened file(c.text);
    EXPECT_EQ(file.status, INI_ERROR_SYNTAX);
    EXPECT_EQ(file.ini, nullptr);
    EXPECT_EQ(file.error.line, c.line);
    EXPECT_STREQ(file.error.message, c.message);
    EXPECT_EQ("test.ini:" + std::to_string(c.line) + ": " + file.error.reason, c.message)
        << "the reason is the message's without the name and line";
    EXPECT_EQ(file.error.osError, 0) << "no system call failed";
}

INSTANTIATE_TEST_SUITE_P(Format, Rejected, ::testing::ValuesIn(errorCases),
                         ByBehaviour());

// The two walks a handle offers: over the current section's entries, and
// over the file's sections.
struct Walk {
    const char *behaviour;
    int32_t (*first)(IniHandle) noexcept;
    int32_t (*eol)(IniHandle) noexcept;
    int32_t (*item)(IniHandle, char *) noexcept;
    int32_t (*next)(IniHandle) noexcept;
    const char *firstName;
};

void PrintTo(const Walk &w, std::ostream *out)
{
    *out << w.behaviour;
}

const Walk walks[] = {
    {"entries", iniPropertyFirst, iniPropertyEOL, iniProperty, iniPropertyNext, "x"},
    {"sections", iniObjectFirst, iniObjectEOL, iniObject, iniObjectNext, "a"},
};

class Cursor : public ::testing::TestWithParam<Walk> {};

TEST_P(Cursor, EndIsExactlyOnePastTheLastAndStaysThere)
{
    const Walk &w = GetParam();
    Opened file("[a]\nx=1\ny=2\n[b]\n"); // two entries in a, two sections
    ASSERT_EQ(file.status, INI_OK);
    char name[INI_NAME_MAX + 1];
    EXPECT_EQ(iniObjectSeek(file.ini, "a"), 1);
    EXPECT_EQ(w.first(file.ini), 1);
    EXPECT_EQ(w.eol(file.ini), 0);
    EXPECT_EQ(w.item(file.ini, name), 1);
    EXPECT_STREQ(name, w.firstName);
    EXPECT_EQ(w.next(file.ini), 1);
    EXPECT_EQ(w.eol(file.ini), 0);
    EXPECT_EQ(w.next(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
    EXPECT_EQ(w.next(file.ini), 0);
    EXPECT_EQ(w.eol(file.ini), 1);
    EXPECT_EQ(w.item(file.ini, name), 0);
    EXPECT_STREQ(name, "") << "past the end the name is empty";
}

INSTANTIATE_TEST_SUITE_P(Walks, Cursor, ::testing::ValuesIn(walks), ByBehaviour());

TEST(CursorAfterSeek, ASeekThatFindsNothingEndsAtOnce)
{
    Opened file("[s]\na=1\n");
    ASSERT_EQ(file.status, INI_OK);
    iniObjectSeek(file.ini, "s");
    iniPropertyFirst(file.ini);
    EXPECT_EQ(iniObjectSeek(file.ini, "missing"), 0);
    EXPECT_EQ(iniPropertyFirst(file.ini), 0);
    EXPECT_EQ(iniPropertyEOL(file.ini), 1);
}

TEST(CursorAfterSeek, TheSectionWalkDoesNotMoveTheCurrentSection)
{
    Opened file("[a]\nx=1\ny=2\n[b]\nz=3\n");
    ASSERT_EQ(file.status, INI_OK);
    char list[64];
    std::string all;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(file.ini); iniObjectEOL(file.ini) != 1; iniObjectNext(file.ini)) {
        iniObject(file.ini, name);
        int32_t position = 0;
        _direrizi_GetEntries(file.ini, name, list, sizeof list, &position);
        all += std::string(name) + ":" + std::string(list, static_cast<std::size_t>(position));
    }
    EXPECT_EQ(all, "a:x\0y\0b:z\0"s);
}

class TempFile {
public:
    explicit TempFile(const std::string &text)
    {
        const int fd = mkstemp(path_.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~TempFile() { (void)std::remove(path_.c_str()); } // a leftover temp file harms nothing
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const char *path() const { return path_.c_str(); }

private:
    std::string path_ = testing::TempDir() + "ini_layer_XXXXXX";
};

TEST(OpenFile, ReadsAFile)
{
    TempFile file("[s]\nk=1\n");
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);
}

TEST(OpenFile, ASyntaxErrorNamesTheFileAndLine)
{
    TempFile file("[s]\n\nbad\n");
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpen(file.path(), &ini, &error), INI_ERROR_SYNTAX);
    EXPECT_EQ(ini, nullptr);
    EXPECT_EQ(std::string(error.message).rfind(std::string(file.path()) + ":3: ", 0), 0u)
        << error.message;
}

TEST(OpenFile, AMissingFileIsAReadError)
{
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpen("/nonexistent/x.ini", &ini, &error), INI_ERROR_READ);
    EXPECT_EQ(ini, nullptr);
    EXPECT_EQ(error.line, 0);
    EXPECT_STREQ(error.message, "/nonexistent/x.ini: No such file or directory");
}

TEST(OpenFile, ADirectoryIsAReadError)
{
    IniHandle ini = nullptr;
    IniError error;
    const std::string dir = testing::TempDir();
    EXPECT_EQ(iniFileOpen(dir.c_str(), &ini, &error), INI_ERROR_READ);
    EXPECT_STREQ(error.message, (dir + ": Is a directory").c_str());
}

TEST(OpenFile, TheErrorRecordIsOptional)
{
    IniHandle ini = nullptr;
    EXPECT_EQ(iniFileOpenText("bad", 3, "x.ini", &ini, nullptr), INI_ERROR_SYNTAX);
    EXPECT_EQ(iniFileOpen("/nonexistent/x.ini", &ini, nullptr), INI_ERROR_READ);
    ASSERT_EQ(iniFileOpenText("[s]", 3, "x.ini", &ini, nullptr), INI_OK);
    iniFileClose(ini);
}

TEST(OpenFile, ClosingNothingIsAllowed)
{
    iniFileClose(nullptr);
}

// Some 10 MiB of names: past the 8 MiB from which the store's chunks go on
// huge pages, and the last of them in a chunk whose unused pages are given
// back at the end of the open.
TEST(OpenFile, EntriesFarPastAnyReadBufferAreKept)
{
    std::string text = "[big]\n";
    const int count = 800000;
    Names expected;
    for (int i = 0; i < count; ++i) {
        expected.push_back("entry" + std::to_string(1000000 + i));
        text += expected.back() + " = value\n";
    }
    text += "[tail]\nlast = 1";
    TempFile file(text);
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "big"), expected);
    EXPECT_EQ(entriesOf(ini, "tail"), Names{"last"});
    iniFileClose(ini);
}

TEST(OpenFile, ALongPathIsCutBeforeTheLineAndReason)
{
    const std::string path = "/" + std::string(700, 'd') + "/app.ini";
    IniHandle ini = nullptr;
    IniError error;
    const std::string text = "[s]\nk=1\njunk\n";
    ASSERT_EQ(iniFileOpenText(text.data(), text.size(), path.c_str(), &ini, &error),
              INI_ERROR_SYNTAX);
    const std::string message = error.message;
    const std::string tail =
        "d/app.ini:3: line is neither a section, an entry with '=', nor a comment";
    EXPECT_EQ(message.rfind("...d", 0), 0u) << message;
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    EXPECT_EQ(message.size(), sizeof error.message - 1) << "the room is used to the end";
}

// A name that fits exactly is kept whole; one byte more and it is cut.
TEST(OpenFile, ANameIsCutOnlyWhenTheMessageWouldNotFit)
{
    const std::string tail = ":1: line is neither a section, an entry with '=', nor a comment";
    const std::size_t room = sizeof(IniError::message) - 1 - tail.size();
    for (const std::size_t length : {room - 1, room, room + 1, room + 2}) {
        const std::string name = "n" + std::string(length - 1, 'x');
        IniHandle ini = nullptr;
        IniError error;
        ASSERT_EQ(iniFileOpenText("junk", 4, name.c_str(), &ini, &error), INI_ERROR_SYNTAX);
        const std::string kept = length <= room ? name : "..." + name.substr(length - room + 3);
        EXPECT_EQ(error.message, kept + tail) << length << " bytes of name";
    }
}

// A pipe: the reading end for the layer, the text written and closed first.
class Pipe {
public:
    explicit Pipe(const std::string &text)
    {
        EXPECT_EQ(pipe(fds_), 0);
        EXPECT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds_[1]);
    }
    ~Pipe() { close(fds_[0]); }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

// Writes all of text to fd; false when a write fails (the reader has gone).
bool writeAll(int fd, const std::string &text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A pipe whose writer runs in a thread of its own while the layer reads:
// input that comes in pieces, or that does not end while the reader waits.
// The writer is given the writing end, closed when it returns, and a
// future that is ready once the reader is done.
class WrittenPipe {
public:
    using Writer = std::function<void(int fd, const std::shared_future<void> &readerDone)>;

    explicit WrittenPipe(Writer writer)
    {
        (void)std::signal(SIGPIPE, SIG_IGN); // a writer left behind gets EPIPE instead
        EXPECT_EQ(pipe(fds_), 0);
        writer_ = std::thread([this, writer = std::move(writer)] {
            writer(fds_[1], readerDone_);
            close(fds_[1]);
        });
    }
    ~WrittenPipe()
    {
        readerDone();
        close(fds_[0]);
        writer_.join();
    }
    WrittenPipe(const WrittenPipe &) = delete;
    WrittenPipe &operator=(const WrittenPipe &) = delete;
    int fd() const { return fds_[0]; }
    void readerDone()
    {
        if (!told_)
            done_.set_value();
        told_ = true;
    }

private:
    int fds_[2] = {-1, -1};
    std::promise<void> done_;
    std::shared_future<void> readerDone_ = done_.get_future().share();
    bool told_ = false;
    std::thread writer_;
};

using namespace std::chrono_literals;

// Each write a read of its own: a byte-order mark, a CRLF and a name cut
// between them, and the start of a mark that does not come whole.
TEST(OpenFd, ReadsInputWrittenInPiecesWithPausesBetween)
{
    const struct {
        std::vector<std::string> pieces;
        Names sections;
        Names entries; // of the first section
    } cases[] = {
        {{"\xEF", "\xBB\xBF[s]\nk", "=1\r", "\nm=2\n", "[t]"}, {"s", "t"}, {"k", "m"}},
        {{"\xEF\xBB", "k=1\n"}, {""}, {"\xEF\xBBk"}},
    };
    for (const auto &c : cases) {
        WrittenPipe in([&c](int fd, const std::shared_future<void> &) {
            for (const std::string &piece : c.pieces) {
                (void)writeAll(fd, piece);
                std::this_thread::sleep_for(50ms);
            }
        });
        IniHandle ini = nullptr;
        IniError error;
        ASSERT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_OK)
            << error.message;
        EXPECT_EQ(sectionsOf(ini), c.sections);
        EXPECT_EQ(entriesOf(ini, c.sections.front()), c.entries);
        iniFileClose(ini);
    }
}

// A fault is told once its line has ended, however much input follows or
// however long it takes to come.
TEST(OpenFd, ABadLineIsToldWithoutWaitingForTheRest)
{
    bool readerWaited = false;
    {
        WrittenPipe in([&readerWaited](int fd, const std::shared_future<void> &readerDone) {
            (void)writeAll(fd, "bad line\n");
            readerWaited = readerDone.wait_for(30s) == std::future_status::timeout;
            (void)writeAll(fd, "k=1\n");
        });
        IniHandle ini = nullptr;
        IniError error;
        EXPECT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_ERROR_SYNTAX);
        in.readerDone();
        EXPECT_STREQ(error.message,
                     "standard input:1: line is neither a section, an entry with '=', nor a "
                     "comment");
    }
    EXPECT_FALSE(readerWaited) << "the open waited for input after the bad line";
}

// A read that a signal interrupts, under a handler set without SA_RESTART,
// fails with EINTR and is made again: the input is not at fault.
TEST(OpenFd, AReadInterruptedByASignalIsMadeAgain)
{
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    const pthread_t reader = pthread_self();
    IniHandle ini = nullptr;
    IniError error;
    {
        WrittenPipe in([reader](int fd, const std::shared_future<void> &) {
            (void)writeAll(fd, "[s]\nk");
            for (int i = 0; i < 20; ++i) { // while the reader waits for the rest
                std::this_thread::sleep_for(5ms);
                (void)pthread_kill(reader, SIGUSR1);
            }
            (void)writeAll(fd, "=1\n");
        });
        EXPECT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_OK)
            << error.message;
    }
    EXPECT_EQ(sigaction(SIGUSR1, &before, nullptr), 0);
    if (ini != nullptr) {
        EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    }
    iniFileClose(ini);
}

TEST(OpenFd, ReadsADescriptorToItsEndAndLeavesItOpen)
{
    Pipe in("[s]\nk=1\nm=2\n");
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), (Names{"k", "m"}));
    iniFileClose(ini);
    char byte;
    EXPECT_EQ(read(in.fd(), &byte, 1), 0) << "still open, at its end";
}

TEST(OpenFd, NamesTheInputInItsMessages)
{
    Pipe in("[s]\nbad\n");
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpenFd(in.fd(), "standard input", &ini, &error), INI_ERROR_SYNTAX);
    EXPECT_EQ(ini, nullptr);
    EXPECT_EQ(std::string(error.message).rfind("standard input:2: ", 0), 0u) << error.message;
}

TEST(OpenFd, ADescriptorThatCannotBeReadIsAReadError)
{
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpenFd(-1, "standard input", &ini, &error), INI_ERROR_READ);
    EXPECT_EQ(ini, nullptr);
    EXPECT_STREQ(error.message, "standard input: Bad file descriptor");
}

// The reader's end of a terminal whose other end has closed: Linux fails
// each read from it with EIO, as a failing device does.
int hungUpTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const int other = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (other < 0)
        return -1;
    close(other);
    return master;
}

struct Failed {
    IniStatus status;
    IniError error;
};

// The fields a failed open leaves, whatever the record held before.
template <typename Open>
Failed failedOpen(Open open)
{
    Failed f{};
    std::memset(&f.error, 'x', sizeof f.error);
    IniHandle ini = nullptr;
    f.status = open(&ini, &f.error);
    EXPECT_EQ(ini, nullptr);
    return f;
}

// Each way of opening tells the kind of fault, the reason without the
// name, and the OS error of the call that failed or 0.
TEST(ErrorFields, TellTheReasonAndOsErrorApartFromTheName)
{
    TempFile badFile("[s]\n\nbad\n");
    Pipe badPipe("[s]\nbad\n");
    const std::string dir = testing::TempDir();
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    const int hungUp = hungUpTerminal();
    ASSERT_GE(hungUp, 0) << "no terminal to read from";
    const char *const notEntry = "line is neither a section, an entry with '=', nor a comment";
    const struct {
        const char *behaviour;
        std::function<IniStatus(IniHandle *, IniError *)> open;
        IniStatus status;
        int32_t line;
        int osError;
        std::string reason;
        std::string message;
    } cases[] = {
        {"a missing file",
         [](IniHandle *ini, IniError *e) { return iniFileOpen("/nonexistent/x.ini", ini, e); },
         INI_ERROR_READ, 0, ENOENT, std::strerror(ENOENT),
         "/nonexistent/x.ini: "s + std::strerror(ENOENT)},
        {"a directory by its path",
         [&](IniHandle *ini, IniError *e) { return iniFileOpen(dir.c_str(), ini, e); },
         INI_ERROR_READ, 0, EISDIR, std::strerror(EISDIR), dir + ": " + std::strerror(EISDIR)},
        {"a directory by its descriptor",
         [&](IniHandle *ini, IniError *e) { return iniFileOpenFd(dirFd, "d", ini, e); },
         INI_ERROR_READ, 0, EISDIR, std::strerror(EISDIR), "d: "s + std::strerror(EISDIR)},
        {"a descriptor whose reads fail",
         [&](IniHandle *ini, IniError *e) { return iniFileOpenFd(hungUp, "tty", ini, e); },
         INI_ERROR_READ, 0, EIO, std::strerror(EIO), "tty: "s + std::strerror(EIO)},
        {"no descriptor",
         [](IniHandle *ini, IniError *e) { return iniFileOpenFd(-1, "in", ini, e); },
         INI_ERROR_READ, 0, EBADF, std::strerror(EBADF), "in: "s + std::strerror(EBADF)},
        {"a syntax error in a file",
         [&](IniHandle *ini, IniError *e) { return iniFileOpen(badFile.path(), ini, e); },
         INI_ERROR_SYNTAX, 3, 0, notEntry, badFile.path() + ":3: "s + notEntry},
        {"a syntax error on a descriptor",
         [&](IniHandle *ini, IniError *e) { return iniFileOpenFd(badPipe.fd(), "in", ini, e); },
         INI_ERROR_SYNTAX, 2, 0, notEntry, "in:2: "s + notEntry},
        {"a syntax error in a text",
         [](IniHandle *ini, IniError *e) { return iniFileOpenText("k=1\n[s", 6, "t", ini, e); },
         INI_ERROR_SYNTAX, 2, 0, "section line without ']'", "t:2: section line without ']'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.behaviour);
        const Failed f = failedOpen(c.open);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.error.line, c.line);
        EXPECT_EQ(f.error.osError, c.osError);
        EXPECT_STREQ(f.error.reason, c.reason.c_str());
        EXPECT_STREQ(f.error.message, c.message.c_str());
    }
    close(hungUp);
    close(dirFd);
}

TEST(ErrorFields, AreAllZeroOnceAnOpenSucceeds)
{
    IniError error;
    std::memset(&error, 'x', sizeof error);
    IniHandle ini = nullptr;
    ASSERT_EQ(iniFileOpenText("k=1\n", 4, "t", &ini, &error), INI_OK);
    iniFileClose(ini);
    const IniError zero{};
    EXPECT_EQ(std::memcmp(&error, &zero, sizeof error), 0);
}

// A file its reader may not read. Root reads it all the same, so as root
// the open is tried from a child that has become nobody.
TEST(ErrorFields, AFileWithoutReadPermissionTellsEACCES)
{
    TempFile file("k=1\n");
    ASSERT_EQ(chmod(file.path(), 0), 0);
    const auto open = [&](IniHandle *ini, IniError *e) { return iniFileOpen(file.path(), ini, e); };
    Failed f{};
    if (geteuid() != 0) {
        f = failedOpen(open);
    } else {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(2);
            f = failedOpen(open);
            _exit(write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f) ? 0 : 1);
        }
        close(fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const ssize_t got = read(fds[0], &f, sizeof f);
        close(fds[0]);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "run as root, which reads any file, and cannot become nobody";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof f));
    }
    EXPECT_EQ(f.status, INI_ERROR_READ);
    EXPECT_EQ(f.error.line, 0);
    EXPECT_EQ(f.error.osError, EACCES);
    EXPECT_STREQ(f.error.reason, std::strerror(EACCES));
    EXPECT_EQ(f.error.message, file.path() + ": "s + std::strerror(EACCES));
}

TEST(Version, TheMacrosAndTheLibraryTellOneVersion)
{
    const std::string parts = std::to_string(DIRERIZI_VERSION_MAJOR) + "." +
                              std::to_string(DIRERIZI_VERSION_MINOR) + "." +
                              std::to_string(DIRERIZI_VERSION_PATCH);
    EXPECT_EQ(parts, DIRERIZI_VERSION_STRING);
    EXPECT_EQ(DIRERIZI_VERSION_NUMBER, DIRERIZI_VERSION_MAJOR * 1000000L +
                                           DIRERIZI_VERSION_MINOR * 1000L +
                                           DIRERIZI_VERSION_PATCH);
    EXPECT_STREQ(iniLibraryVersion(), DIRERIZI_VERSION_STRING);
}

const std::string tooLargeReason =
    ": longer than the " + std::to_string(INI_SIZE_MAX) + " bytes that an INI file may have";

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

TEST(Measure, CountsEachNameWithItsNul)
{
    Opened file("[s]\nab=1\n=2\nabc=3\n[empty]\n[s]\nd=4\n");
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(iniObjectMeasure(file.ini, "s"), 3 + 1 + 4 + 2);
    EXPECT_EQ(iniObjectMeasure(file.ini, "empty"), 0);
    EXPECT_EQ(iniObjectMeasure(file.ini, "missing"), 0);
    EXPECT_EQ(iniObjectMeasure(file.ini, "S"), 0) << "matched with its case, as a seek is";
}

TEST(Measure, MovesNeitherTheCurrentSectionNorACursor)
{
    Opened file("[a]\nx=1\ny=2\n[b]\nz=3\n");
    ASSERT_EQ(file.status, INI_OK);
    char name[INI_NAME_MAX + 1];
    iniObjectSeek(file.ini, "a");
    iniPropertyFirst(file.ini);
    iniPropertyNext(file.ini);
    iniObjectFirst(file.ini);
    iniObjectNext(file.ini);
    EXPECT_EQ(iniObjectMeasure(file.ini, "b"), 2);
    iniProperty(file.ini, name);
    EXPECT_STREQ(name, "y");
    iniObject(file.ini, name);
    EXPECT_STREQ(name, "b");
}

TEST(Measure, AListFromAnyStartFitsInStartPlusMeasurePlusOne)
{
    Opened file("[s]\nsetup.exe=1\n=2\nreadme=3\n");
    ASSERT_EQ(file.status, INI_OK);
    const auto needed = static_cast<int32_t>(iniObjectMeasure(file.ini, "s"));
    for (const int32_t start : {0, 1, 7}) {
        std::vector<char> list(static_cast<std::size_t>(start + needed + 1));
        int32_t position = start;
        EXPECT_EQ(_direrizi_GetEntries(file.ini, "s", list.data(), start + needed + 1, &position),
                  start + needed);
        position = start;
        EXPECT_LT(_direrizi_GetEntries(file.ini, "s", list.data(), start + needed, &position),
                  start + needed)
            << "one byte less cuts the list";
    }
}

// What a handle gives from a file, read through its buffer, and from the
// same bytes as text: the two must agree.
struct Outcome {
    IniStatus status;
    std::string message;
    Names entries;

    bool operator==(const Outcome &o) const
    {
        return status == o.status && message == o.message && entries == o.entries;
    }
};

void PrintTo(const Outcome &o, std::ostream *out)
{
    *out << "status " << o.status << " \"" << o.message << "\" " << o.entries.size()
         << " entries";
}

Outcome outcomeOf(IniStatus status, IniHandle ini, const IniError &error,
                  const std::string &section)
{
    Outcome o{status, error.message, {}};
    if (status == INI_OK)
        o.entries = entriesOf(ini, section);
    iniFileClose(ini);
    return o;
}

Outcome readAsFile(const std::string &text, const std::string &section)
{
    TempFile file(text);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpen(file.path(), &ini, &error);
    Outcome o = outcomeOf(status, ini, error, section);
    // The message names the temporary file; the rest is what matters.
    const std::string path = file.path();
    if (o.message.rfind(path, 0) == 0)
        o.message = "test.ini" + o.message.substr(path.size());
    return o;
}

Outcome readAsText(const std::string &text, const std::string &section)
{
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status =
        iniFileOpenText(text.data(), text.size(), "test.ini", &ini, &error);
    return outcomeOf(status, ini, error, section);
}

// A comment line that brings text to `length` bytes.
std::string paddedTo(const std::string &text, std::size_t length)
{
    const std::size_t pad = length - text.size();
    return text + "; " + std::string(pad - 3, 'p') + "\n";
}

struct BoundaryCase {
    const char *behaviour;
    std::string tail; // from line 3, after the section line and a padding comment
    std::size_t cut;  // the byte of tail that a read begins with
    std::string section;
    Outcome expected;
};

void PrintTo(const BoundaryCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

const std::string overName = longName + "n";

const BoundaryCase boundaryCases[] = {
    {"a name at the limit cut after its first byte", longName + "=1\n", 1, "s",
     {INI_OK, "", {longName}}},
    {"a name at the limit cut before its last byte", longName + "=1\n", INI_NAME_MAX - 1, "s",
     {INI_OK, "", {longName}}},
    {"a name at the limit cut before its equals sign", longName + " = 1\n", INI_NAME_MAX, "s",
     {INI_OK, "", {longName}}},
    {"blanks around a name cut among them", "  k \t = 1\nm=2\n", 4, "s",
     {INI_OK, "", {"k", "m"}}},
    {"a section name at the limit cut inside it", "[ " + longName + " ]\nk=1\n", 500, longName,
     {INI_OK, "", {"k"}}},
    {"CRLF cut between CR and LF", "k=1\r\nm=2\r\n", 4, "s", {INI_OK, "", {"k", "m"}}},
    {"CRLF after a value cut between CR and LF, then a bad line", "k=1\r\njunk\r\n", 4, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"CRLF after a section cut between CR and LF, then a bad line", "[t]\r\njunk\r\n", 4, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"a byte order mark just after the cut is part of a name", "\xEF\xBB\xBFk=1\n", 0, "s",
     {INI_OK, "", {"\xEF\xBB\xBFk"}}},
    {"a CR cut from the byte after it", "k=1\rm=2\n", 4, "s",
     {INI_ERROR_SYNTAX, "test.ini:3: carriage return not followed by a line feed", {}}},
    {"a name over the limit cut inside it", overName + "=1\n", 600, "s",
     {INI_ERROR_SYNTAX, "test.ini:3: entry name is 1004 bytes long, more than 1003", {}}},
    {"a line without '=' cut inside it", "k=1\njunk\n", 6, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"a NUL just after the cut", "k=1\n\0=2\n"s, 4, "s",
     {INI_ERROR_SYNTAX, "test.ini:4: NUL byte in the line", {}}},
};

class ReadBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// Cut where a read ends, and where a stretch of 16 KiB that the parser
// marks at a time ends inside one read.
TEST_P(ReadBoundary, ALineCutBetweenTwoPiecesReadsAsAWholeOne)
{
    const BoundaryCase &c = GetParam();
    for (const std::size_t at : {std::size_t{16384}, INI_READ_SIZE}) {
        const std::string text = paddedTo("[s]\n", at - c.cut) + c.tail;
        ASSERT_EQ(text.substr(at, 1), c.tail.substr(c.cut, 1));
        EXPECT_EQ(readAsFile(text, c.section), c.expected) << "cut at " << at;
        EXPECT_EQ(readAsText(text, c.section), c.expected) << "cut at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadBoundary, ::testing::ValuesIn(boundaryCases),
                         ByBehaviour());

TEST(OpenFile, NamesAtTheLimitAcrossManyReadsAreKeptWhole)
{
    Names names;
    std::string text = "[s]\n";
    for (int i = 0; i < 300; ++i) { // some 300 KiB, with names at every offset of a read
        const std::string number = std::to_string(i);
        names.push_back(number + longName.substr(number.size()));
        text += names.back() + (i % 2 == 0 ? "=1\n" : " = 1\r\n");
    }
    EXPECT_EQ(readAsFile(text, "s"), (Outcome{INI_OK, "", names}));
}

TEST(OpenFile, ShortFilesReadAsTheirText)
{
    const struct {
        std::string text;
        Names entries;
    } cases[] = {
        {"", {}},
        {"k", {}}, // rejected below
        {"k=", {"k"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBFk=1", {"k"}},
        {"\xEF\xBB", {}},
    };
    for (const auto &c : cases) {
        const Outcome text = readAsText(c.text, "");
        EXPECT_EQ(readAsFile(c.text, ""), text) << c.text;
        if (text.status == INI_OK) {
            EXPECT_EQ(text.entries, c.entries) << c.text;
        }
    }
}

TEST(OpenFile, TheHandleDoesNotChangeWhenTheFileDoes)
{
    TempFile file("[s]\nk=1\nm=2\n");
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    ASSERT_EQ(truncate(file.path(), 0), 0);
    std::FILE *f = std::fopen(file.path(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("[s]\nother=1\n", f), 0);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(entriesOf(ini, "s"), (Names{"k", "m"}));
    iniFileClose(ini);
}

TEST(OpenText, TheTextMayGoOnceOpened)
{
    auto text = std::make_unique<std::string>("[s]\nk=1\n[t]\nm=2\n");
    IniHandle ini = nullptr;
    ASSERT_EQ(iniFileOpenText(text->data(), text->size(), "x.ini", &ini, nullptr), INI_OK);
    std::fill(text->begin(), text->end(), 'x');
    text.reset();
    EXPECT_EQ(sectionsOf(ini), (Names{"s", "t"}));
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);
}

TEST(Seek, FindsEachOfManySectionsAndNoOther)
{
    const int count = 20000;
    std::string text;
    Names sections;
    for (int i = 0; i < count; ++i) {
        sections.push_back("section " + std::to_string(i));
        text += "[" + sections.back() + "]\nentry" + std::to_string(i) + "=1\n";
    }
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(sectionsOf(file.ini), sections);
    for (int i = count - 1; i >= 0; i -= 7)
        EXPECT_EQ(entriesOf(file.ini, sections[static_cast<std::size_t>(i)]),
                  Names{"entry" + std::to_string(i)});
    for (const char *missing : {"section", "section 20000", "section 1 ", "Section 1", ""})
        EXPECT_EQ(iniObjectSeek(file.ini, missing), 0) << missing;
}

// A name that begins another, or that another begins, is not that name,
// also when both land in one bucket of the index. With 100 sections in 64
// buckets, some 15 of the 1,000 names sought each way share a bucket with
// the section they begin or extend, whatever the hash.
TEST(Seek, NoPrefixOrExtensionOfANameFindsItsSection)
{
    Names sections;
    std::string text;
    for (int i = 0; i < 100; ++i) {
        sections.push_back("sec" + std::to_string(i) + "tail");
        text += "[" + sections.back() + "]\nk=1\n";
    }
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    for (const std::string &name : sections) {
        for (std::size_t length = 0; length < name.size(); ++length)
            EXPECT_EQ(iniObjectSeek(file.ini, name.substr(0, length).c_str()), 0)
                << name.substr(0, length);
        for (const char *more : {"s", "t", "x", "0", "1", " ", "tail", "\xff", "ta", "sec"})
            EXPECT_EQ(iniObjectSeek(file.ini, (name + more).c_str()), 0) << name + more;
        EXPECT_EQ(iniObjectSeek(file.ini, name.c_str()), 1) << name;
    }
}

uint32_t sameHash(const char *, std::size_t)
{
    return 0x5EC7;
}

// Four hashes, so that the tree orders by hash and then by name.
uint32_t fourHashes(const char *name, std::size_t length)
{
    return length == 0 ? 0 : static_cast<unsigned char>(name[length - 1]) % 4 * 0x40000001u;
}

// With names that hash alike, each section costs the chain it fills and a
// walk down and into a balanced tree: for n sections, no more than
// kChainMax + 2 h names compared each, h being an AVL tree's greatest
// height, 1.4405 log2(n + 2) - 0.3277. A chain of them all would cost
// n^2 / 2, some two billion here.
TEST(Seek, NamesThatHashAlikeCostALogarithmicNumberOfComparisons)
{
    constexpr std::size_t kSections = std::size_t{1} << 16;
    const auto height = static_cast<uint64_t>(1.4405 * std::log2(kSections + 2.0) - 0.3277);
    const uint64_t lines = kSections + 2; // the section lines, one a repeat
    const uint64_t bound = lines * (direrizi::SectionIndex::kChainMax + 2 * height);
    std::string text;
    for (std::size_t i = 0; i < kSections; ++i)
        text += "[s" + std::to_string(i) + "]\ne=1\n";
    text += "[s4321]\nf=1\n[s]\n";
    for (const auto hash : {sameHash, fourHashes}) {
        auto file = std::make_unique<direrizi::Document>();
        file->index = direrizi::SectionIndex(hash);
        direrizi::TextInput input(*file);
        ASSERT_TRUE(input.feed(text.data(), text.data() + text.size()) && input.finish());
        const uint64_t opening = file->index.comparisons();
        EXPECT_LE(opening, bound);
        const IniHandle ini = direrizi::handleOf(file.release());
        EXPECT_EQ(entriesOf(ini, "s4321"), (Names{"e", "f"}));
        EXPECT_EQ(entriesOf(ini, "s65535"), Names{"e"});
        EXPECT_EQ(entriesOf(ini, "s"), Names{});
        EXPECT_EQ(sectionsOf(ini).size(), kSections + 1);
        for (const char *missing : {"s65536", "s0 ", "s01", "", "t"})
            EXPECT_EQ(iniObjectSeek(ini, missing), 0) << missing;
        iniFileClose(ini);
        std::printf("[ worst    ] %llu names compared to open %zu sections, bound %llu\n",
                    static_cast<unsigned long long>(opening), kSections + 1,
                    static_cast<unsigned long long>(bound));
    }
}

// Each byte of a name and its length go into the keyed hash: names that
// differ in one byte alone would otherwise share a bucket, whatever the
// key. (Two names' hashes agree by chance once in 2^32.)
TEST(Seek, EachByteOfANameChangesItsHash)
{
    using direrizi::SectionIndex;
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string name(length + 1, 'a');
        const uint32_t hash = SectionIndex::keyedHash(name.data(), length);
        EXPECT_NE(SectionIndex::keyedHash(name.data(), length + 1), hash) << length;
        for (std::size_t i = 0; i < length; ++i) {
            std::string other = name;
            other[i] = 'b';
            EXPECT_NE(SectionIndex::keyedHash(other.data(), length), hash) << length << ", " << i;
        }
    }
}

TEST(Seek, ASectionRepeatedFarApartContinuesInPlace)
{
    std::string text = "[a]\nfirst=1\n";
    for (int i = 0; i < 3000; ++i) // some 100 KiB of other sections between
        text += "[b" + std::to_string(i % 3) + "]\nfiller" + std::to_string(i) + "=1\n";
    text += "[a]\n[b0]\n[a]\nsecond=2\n[a]\nthird=3\n";
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(entriesOf(file.ini, "a"), (Names{"first", "second", "third"}));
    EXPECT_EQ(iniObjectMeasure(file.ini, "a"), 6 + 7 + 6);
    EXPECT_EQ(entriesOf(file.ini, "b0").size(), 1000u);
    EXPECT_EQ(sectionsOf(file.ini), (Names{"a", "b0", "b1", "b2"}));
}

// Two sections in turns, one entry each time: every run of entries ends in
// a record that a later run links from. With names of each length in turn,
// some of those records fall at the start of a fresh chunk of the store.
TEST(Seek, SectionsInTurnsListWhateverTheirNamesLengths)
{
    for (std::size_t length = 12; length <= 60; ++length) {
        std::string text;
        Names a;
        Names b;
        for (int i = 0; i < 400; ++i) {
            a.push_back(std::to_string(i) + std::string(length - std::to_string(i).size(), 'a'));
            b.push_back(std::to_string(i) + std::string(length - std::to_string(i).size(), 'b'));
            text += "[a]\n" + a.back() + "=1\n[b]\n" + b.back() + "=1\n";
        }
        Opened file(text);
        ASSERT_EQ(file.status, INI_OK);
        EXPECT_EQ(entriesOf(file.ini, "a"), a) << length;
        EXPECT_EQ(entriesOf(file.ini, "b"), b) << length;
    }
}

// A section's first entry, of the longest name, after fillers that leave
// each number of bytes free at the end of the store's first chunk: the
// run's start must be where the name lands, not where a jump to the next
// chunk does.
TEST(Seek, ALongFirstEntryListsWhereverAChunkEnds)
{
    const std::string filler = std::string(INI_NAME_MAX, 'f') + "=1\n";
    for (std::size_t pad = 1; pad <= INI_NAME_MAX; ++pad) {
        std::string text = "[a]\n";
        for (int i = 0; i < 3; ++i)
            text += filler;
        text += std::string(pad, 'p');
        text += "=1\n[b]\n";
        text += longName;
        text += "=1\n";
        Opened file(text);
        ASSERT_EQ(file.status, INI_OK);
        ASSERT_EQ(entriesOf(file.ini, "b"), Names{longName}) << pad << " bytes of padding";
    }
}

// Listings on different handles at once, each handle opened in its own
// thread, half from files and half from text: what the headers allow.
// tests/CMakeLists.txt also runs this alone under helgrind.
TEST(Threads, ListingsOnDifferentHandlesRunAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kSections = 50;
    std::vector<std::string> texts;
    std::vector<std::string> expected; // each section's entry list, in turn
    for (int t = 0; t < kThreads; ++t) {
        std::string text;
        std::string lists;
        for (int s = 0; s < kSections; ++s) {
            text += "[section " + std::to_string(s) + "]\n";
            lists += std::to_string(s) + ":";
            for (int e = 0; e <= s % 7; ++e) {
                const std::string name = "thread" + std::to_string(t) + " entry" +
                                         std::to_string(e) + std::string(40, 'x');
                text += name + " = value\n";
                lists += name + '\0';
            }
        }
        texts.push_back(text);
        expected.push_back(lists);
    }
    std::vector<std::unique_ptr<TempFile>> files;
    for (int t = 0; t < kThreads; t += 2)
        files.push_back(std::make_unique<TempFile>(texts[static_cast<std::size_t>(t)]));

    std::vector<std::string> listed(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto i = static_cast<std::size_t>(t);
            IniHandle ini = nullptr;
            const IniStatus status =
                t % 2 == 0 ? iniFileOpen(files[i / 2]->path(), &ini, nullptr)
                           : iniFileOpenText(texts[i].data(), texts[i].size(), "t.ini", &ini,
                                             nullptr);
            if (status != INI_OK)
                return;
            char name[INI_NAME_MAX + 1];
            std::vector<char> list(4096);
            for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
                iniObject(ini, name);
                int32_t position = 0;
                _direrizi_GetEntries(ini, name, list.data(), static_cast<int32_t>(list.size()),
                                     &position);
                listed[i] += std::string(name).substr(sizeof "section") + ":" +
                             std::string(list.data(), static_cast<std::size_t>(position));
            }
            iniFileClose(ini);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(listed, expected);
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

} // namespace
