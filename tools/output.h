// SPDX-License-Identifier: MIT
// Where list-entries writes: standard output through a buffer that the
// first failed write ends, and messages on standard error, as gnulib's
// close_stdout and error() treat them.
#ifndef LIST_ENTRIES_OUTPUT_H
#define LIST_ENTRIES_OUTPUT_H

#include <string>
#include <string_view>

namespace direrizi {

// Writes all of text to fd, on through short writes and writes that a
// signal interrupted (EINTR). Returns 0, or the errno of the write that
// failed.
int writeAll(int fd, std::string_view text);

// Bytes for a descriptor, written in large pieces. After the first write
// that fails nothing more is written, so that no later byte follows a gap.
class Output {
public:
    explicit Output(int fd) : fd_(fd) {}
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // Nothing, once a write has failed.
    void write(std::string_view text);
    // Writes what is held. Returns error().
    int flush();
    // Flushes, then closes the descriptor: a failure there (a full disk
    // that tells only at close) is an error too, but closing one that was
    // never open, with nothing to write, is not. Returns error().
    int close();
    // 0, or the errno of the first write or close that failed.
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    std::string held_;
};

// "list-entries: " and text as a line on stderr, in one write. Returns
// false when it could not be written.
bool say(std::string_view text);

} // namespace direrizi

#endif
