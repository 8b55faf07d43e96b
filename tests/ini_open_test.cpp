// SPDX-License-Identifier: MIT
// The three ways to open a handle, from a path, a descriptor and text: what
// each reads, how long it waits, and the message that names the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

TEST(OpenFile, ReadsAFile)
{
    TempFile file("[s]\nk=1\n");
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
    iniFileClose(ini);
}

// A program started with standard input closed, as a daemon may be, gets
// descriptor 0 for the next file it opens: that is a descriptor as good as
// any other, not a failed open.
TEST(OpenFile, ReadsAFileOpenedAsDescriptorZero)
{
    TempFile file("[s]\nk=1\n");
    const int savedInput = dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(close(0), 0);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpen(file.path(), &ini, &error);
    const int zero = open("/dev/null", O_RDONLY); // the lowest free: 0, if the open closed it
    ASSERT_EQ(dup2(savedInput, 0), 0);
    close(savedInput);
    ASSERT_EQ(status, INI_OK) << error.message;
    EXPECT_EQ(zero, 0) << "the open left descriptor 0 open";
    if (zero > 0)
        close(zero);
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

} // namespace
