// SPDX-License-Identifier: MIT
#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ini_reading.h"

// Gives tests their inputs and brings what the API returns into values that can be compared and
// printed. Texts reach the reader as memory, as pieces, as a temporary file or through a pipe,
// which a thread may fill while the test reads. The listing functions move the handle's own
// position, so a caller's place in it is lost. The outcome and summary functions take the handle
// over: they copy out what they need and then close it.
Names entriesOf(IniHandle ini, const std::string &section)
{
    Names names;
    char name[INI_NAME_MAX + 1];
    // The result is not checked, so a caller that must tell a missing section from an empty one
    // has to seek for itself.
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

bool mappedAsUsual()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
    // Valgrind names its vgpreload library in LD_PRELOAD for the program it runs, so it is
    // recognised at run time, while the sanitizer is known when compiling.
    const char *preload = std::getenv("LD_PRELOAD");
    return !sanitized && (preload == nullptr || std::strstr(preload, "vgpreload") == nullptr);
}

TempFile::TempFile(const std::string &text) : path_(testing::TempDir() + "ini_layer_XXXXXX")
{
    // mkstemp writes the name it chose over the X's in path_, which the destructor later removes.
    const int fd = mkstemp(path_.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

TempFile::~TempFile()
{
    (void)std::remove(path_.c_str()); // a leftover temp file harms nothing
}

Pipe::Pipe(const std::string &text)
{
    EXPECT_EQ(pipe(fds_), 0);
    // Nothing reads yet, so the text must fit in the pipe's buffer or this write would block for
    // good. Closing the write end then lets the reader see the end of the text.
    EXPECT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds_[1]);
}

Pipe::~Pipe()
{
    close(fds_[0]);
}

bool writeAll(int fd, const std::string &text)
{
    // write may take fewer bytes than asked: if it takes 60 of 100, the next call starts at byte
    // 60 with 40 left. An empty text succeeds without a call.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

WrittenPipe::WrittenPipe(Writer writer)
{
    (void)std::signal(SIGPIPE, SIG_IGN); // a writer left behind gets EPIPE instead
    // The pipe must exist before the thread starts, as the thread uses fds_ through this. It
    // closes the write end itself, once the writer returns, and so ends the reader's input.
    EXPECT_EQ(pipe(fds_), 0);
    writer_ = std::thread([this, writer = std::move(writer)] {
        writer(fds_[1], readerDone_);
        close(fds_[1]);
    });
}

WrittenPipe::~WrittenPipe()
{
    // The order matters: the writer is told, then the read end is closed so that a write blocked
    // on a full pipe fails, and only then is the thread joined. Joining first could wait forever.
    readerDone();
    close(fds_[0]);
    writer_.join();
}

void WrittenPipe::readerDone()
{
    // Setting a promise twice throws, and the destructor calls this again after a test that
    // already has.
    if (!told_)
        done_.set_value();
    told_ = true;
}

void PrintTo(const Outcome &o, std::ostream *out)
{
    *out << "status " << o.status << " \"" << o.message << "\" " << o.entries.size()
         << " entries";
}

namespace {

Outcome outcomeOf(IniStatus status, IniHandle ini, const IniError &error,
                  const std::string &section)
{
    Outcome o{status, error.message, {}};
    // Entries must be copied before the handle is closed; after a failure they stay empty.
    if (status == INI_OK)
        o.entries = entriesOf(ini, section);
    iniFileClose(ini);
    return o;
}

} // namespace

Outcome readAsFile(const std::string &text, const std::string &section)
{
    TempFile file(text);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpen(file.path(), &ini, &error);
    Outcome o = outcomeOf(status, ini, error, section);
    // The message names the temporary file; the rest is what matters.
    const std::string path = file.path();
    // rfind from position 0 tests for a prefix only. With the path replaced, the message can be
    // compared with that of readAsText, which opens under the name test.ini.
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

std::string summary(IniStatus status, IniHandle ini, const IniError &error)
{
    // The dump is turned into a string while the handle is still open.
    std::string all = status == INI_OK ? shown(dumpOf(ini)) : error.message;
    iniFileClose(ini);
    return all;
}

std::string fromText(const std::string &in)
{
    return OpenedWith(in, kWithoutOptions).outcome();
}

std::string inPieces(const std::string &in, std::size_t piece)
{
    return OpenedWith(InPieces{in, {piece}}, kWithoutOptions).outcome();
}

std::vector<std::size_t> piecesFor(std::mt19937 &cuts)
{
    std::vector<std::size_t> sizes(61);
    // Sizes run from 1 to 24, never 0. The generator is the caller's and moves on with each call,
    // so one seed repeats the same series of cuts.
    std::generate(sizes.begin(), sizes.end(), [&cuts] { return 1 + cuts() % 24; });
    return sizes;
}

void PrintTo(const Value &v, std::ostream *out)
{
    *out << v.result << ":" << testing::PrintToString(v.text);
}

void PrintTo(const DumpedEntry &e, std::ostream *out)
{
    *out << testing::PrintToString(e.name) << "=";
    PrintTo(e.value, out);
}

void PrintTo(const DumpedSection &s, std::ostream *out)
{
    *out << "[" << testing::PrintToString(s.name) << "]";
    for (const DumpedEntry &e : s.entries) {
        *out << " ";
        PrintTo(e, out);
    }
}

void PrintTo(const Told &t, std::ostream *out)
{
    *out << "line " << t.line << ": " << t.reason;
}

// A rule of the API broken, as the shared reading saw it, fails the test.
void contractBroken(const std::string &what)
{
    // This failure is not fatal: it is recorded, and the caller carries on.
    ADD_FAILURE() << what;
}
