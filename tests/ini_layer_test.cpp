// The INI library layer: the file format it reads, what it rejects, and the
// cursor contract the listing relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "case_name.h"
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
    {"CRLF line ends", "[s]\r\nk=v\r\nm=\r\n", "s", {"k", "m"}},
    {"a last line without a line end", "[s]\nk=v", "s", {"k"}},
    {"a blank CRLF line is skipped", "[s]\r\n\r\nk=v\r\n\r\n", "s", {"k"}},
    {"a byte order mark at the start is skipped", "\xEF\xBB\xBF[s]\nk=1\n", "s", {"k"}},
    {"a byte order mark elsewhere is part of a name", "[s]\n\xEF\xBB\xBFk=1\n", "s",
     {"\xEF\xBB\xBFk"}},
    {"only the first of two byte order marks is skipped", "\xEF\xBB\xBF\xEF\xBB\xBFk=1\n", "",
     {"\xEF\xBB\xBFk"}},
    {"names are bytes, unchanged", "[s]\n\xff\x01K Ey;#[x]=1\n", "s", {"\xff\x01K Ey;#[x]"}},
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

TEST(OpenFile, EntriesFarPastAnyReadBufferAreKept)
{
    std::string text = "[big]\n";
    const int count = 200000; // some 4 MiB
    for (int i = 0; i < count; ++i)
        text += "entry" + std::to_string(i) + " = value\n";
    text += "[tail]\nlast = 1";
    TempFile file(text);
    IniHandle ini = nullptr;
    IniError error;
    ASSERT_EQ(iniFileOpen(file.path(), &ini, &error), INI_OK) << error.message;
    const Names big = entriesOf(ini, "big");
    ASSERT_EQ(big.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(big.back(), "entry" + std::to_string(count - 1));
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

TEST(Limits, AnEndlessInputStopsAtTheLimit)
{
    IniHandle ini = nullptr;
    IniError error;
    EXPECT_EQ(iniFileOpen("/dev/zero", &ini, &error), INI_ERROR_TOO_LARGE);
    EXPECT_EQ(error.message, "/dev/zero" + tooLargeReason);

    const int fd = open("/dev/zero", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(iniFileOpenFd(fd, "standard input", &ini, &error), INI_ERROR_TOO_LARGE);
    EXPECT_EQ(error.message, "standard input" + tooLargeReason);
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

} // namespace
