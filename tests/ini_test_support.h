// SPDX-License-Identifier: MIT
// What the INI layer's tests open it with and read it back by: handles
// from text, temporary files and pipes, and a handle's sections and
// entries as names or as one string. The open with options, the value read
// and the dump they share with the fuzz targets are ini_reading.h's.
#ifndef INI_TEST_SUPPORT_H
#define INI_TEST_SUPPORT_H

#include <cstddef>
#include <functional>
#include <future>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ini_reading.h"
#include <direrizi/ini_file.h>

using Names = std::vector<std::string>;

// A name of the longest length allowed. Inline, so that it is made before
// the case tables of any file that includes this one.
inline const std::string longName(INI_NAME_MAX, 'n');

// A handle opened from text named test.ini, closed with it.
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

// The entries of a section, after seeking it; the sections of the handle.
Names entriesOf(IniHandle ini, const std::string &section);
Names sectionsOf(IniHandle ini);

// False under the sanitizers and memcheck, which map and allocate memory
// their own way, so that what a handle takes of the process is not what a
// plain run would take.
bool mappedAsUsual();

// A temporary file holding text, removed with it.
class TempFile {
public:
    explicit TempFile(const std::string &text);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

// A pipe: the reading end for the layer, the text written and closed first.
class Pipe {
public:
    explicit Pipe(const std::string &text);
    ~Pipe();
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    int fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

// Writes all of text to fd; false when a write fails (the reader has gone).
bool writeAll(int fd, const std::string &text);

// A pipe whose writer runs in a thread of its own while the layer reads:
// input that comes in pieces, or that does not end while the reader waits.
// The writer is given the writing end, closed when it returns, and a
// future that is ready once the reader is done.
class WrittenPipe {
public:
    using Writer = std::function<void(int fd, const std::shared_future<void> &readerDone)>;

    explicit WrittenPipe(Writer writer);
    ~WrittenPipe();
    WrittenPipe(const WrittenPipe &) = delete;
    WrittenPipe &operator=(const WrittenPipe &) = delete;
    int fd() const { return fds_[0]; }
    void readerDone();

private:
    int fds_[2] = {-1, -1};
    std::promise<void> done_;
    std::shared_future<void> readerDone_ = done_.get_future().share();
    bool told_ = false;
    std::thread writer_;
};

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

void PrintTo(const Outcome &o, std::ostream *out);
void PrintTo(const Value &v, std::ostream *out);
void PrintTo(const DumpedEntry &e, std::ostream *out);
void PrintTo(const DumpedSection &s, std::ostream *out);
void PrintTo(const Told &t, std::ostream *out);

// The outcome of opening text as a file (its message naming test.ini) and
// as text, with the entries of one section.
Outcome readAsFile(const std::string &text, const std::string &section);
Outcome readAsText(const std::string &text, const std::string &section);

// What a handle gives, in one string: each section's name in brackets and
// its entries after it, or the open's message. Closes the handle.
std::string summary(IniStatus status, IniHandle ini, const IniError &error);

// The summary of input opened as text named test.ini.
std::string fromText(const std::string &in);

// The same from a descriptor that gives each read `piece` bytes: far
// shorter ones than any read of a file or pipe gives, so that each line,
// mark and character is cut at each of its bytes.
std::string inPieces(const std::string &in, std::size_t piece);

// Sizes of pieces from 1 to 24 bytes, for InPieces to take in turn, drawn
// for each of many random inputs (from a generator of their own, so that
// the inputs stay those drawn without pieces): the lines cut at every few
// bytes, in few enough reads that thousands of inputs stay quick.
std::vector<std::size_t> piecesFor(std::mt19937 &cuts);

#endif
