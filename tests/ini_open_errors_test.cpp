// SPDX-License-Identifier: MIT
// The fields of the error record that a failed open fills, for each kind
// of fault and each way of opening.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

// The reader's end of a terminal whose other end has closed: Linux fails
// each read from it with EIO, as a failing device does.
int hungUpTerminal()
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both succeed before the other end can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const int other = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (other < 0)
        return -1;
    // The other end has to be opened once and then closed: on Linux a read from a terminal whose
    // other end was never opened waits instead of failing.
    close(other);
    return master;
}

// Plain bytes with no pointers to follow, so that a child process can send the whole record
// through a pipe.
struct Failed {
    IniStatus status;
    IniError error;
};

// The fields a failed open leaves, whatever the record held before.
template <typename Open>
Failed failedOpen(Open open)
{
    Failed f{};
    // A field that the open leaves alone shows up: an untouched line would read 0x78787878, not 0,
    // and an untouched string would be a run of x.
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
    // Opening a directory for reading succeeds, so the fault is left for iniFileOpenFd to report.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    const int hungUp = hungUpTerminal();
    ASSERT_GE(hungUp, 0) << "no terminal to read from";
    const char *const notEntry = "line is neither a section, an entry with '=', nor a comment";
    TempFile hugeFile("");
    ASSERT_EQ(truncate(hugeFile.path(), static_cast<off_t>(INI_SIZE_MAX) + 1), 0); // sparse
    const std::string tooLarge =
        "longer than the " + std::to_string(INI_SIZE_MAX) + " bytes that an INI file may have";
    const struct {
        const char *behaviour;
        std::function<IniStatus(IniHandle *, IniError *)> open;
        IniStatus status;
        int32_t line;
        int osError;
        // A std::string keeps its own copy of the text, since a later call of strerror may
        // overwrite the buffer it returned.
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
        {"a file past the size limit",
         [&](IniHandle *ini, IniError *e) { return iniFileOpen(hugeFile.path(), ini, e); },
         INI_ERROR_TOO_LARGE, 0, 0, tooLarge, hugeFile.path() + ": "s + tooLarge},
        {"a text past the size limit", // never read, so any address will do
         [](IniHandle *ini, IniError *e) { return iniFileOpenText("", INI_SIZE_MAX + 1, "t", ini, e); },
         INI_ERROR_TOO_LARGE, 0, 0, tooLarge, "t: " + tooLarge},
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
    // Compares the whole record, so bytes behind the end of an empty string must be zero too, not
    // just its first.
    EXPECT_EQ(std::memcmp(&error, &zero, sizeof error), 0);
}

// A file its reader may not read. Root reads it all the same, so as root
// the open is tried from a child that has become nobody.
TEST(ErrorFields, AFileWithoutReadPermissionTellsEACCES)
{
    TempFile file("k=1\n");
    // Mode 0 shuts out the owner as well, so an ordinary user's open fails on a file of their own.
    ASSERT_EQ(chmod(file.path(), 0), 0);
    const auto open = [&](IniHandle *ini, IniError *e) { return iniFileOpen(file.path(), ini, e); };
    Failed f{};
    if (geteuid() != 0) {
        f = failedOpen(open);
    } else {
        int fds[2];
        // Made before the fork, so that parent and child share it.
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            // The user id goes last: once it is given up, the process may no longer change its
            // groups. Exit status 2 is kept for this failure, which the parent turns into a skip.
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(2);
            f = failedOpen(open);
            // _exit ends the child here, without destructors or exit handlers, so it does not go
            // on to run the tests that follow.
            _exit(write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f) ? 0 : 1);
        }
        // With the parent's copy of the write end closed, the read below meets the end of the
        // pipe, and does not hang, when the child wrote nothing.
        close(fds[1]);
        int status = 0;
        // The child is waited for before the pipe is read, so the record must fit in the pipe's
        // buffer, or each would wait for the other.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const ssize_t got = read(fds[0], &f, sizeof f);
        close(fds[0]);
        ASSERT_TRUE(WIFEXITED(status));
        // Looked at before the checks for success, as a child that could not become nobody has
        // sent no record.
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

} // namespace
