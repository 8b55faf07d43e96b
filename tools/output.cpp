// SPDX-License-Identifier: MIT
#include "output.h"

#include <cerrno>

#include <unistd.h>

#include "options.h"

namespace direrizi {

namespace {

// Large enough that a long list costs few writes.
constexpr std::size_t kPiece = 65536;

} // namespace

int writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0) // no room, and no error to tell it: as gnulib's full_write
            return ENOSPC;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void Output::write(std::string_view text)
{
    if (error_ != 0)
        return;
    // A large text, such as a raw list, is written from where it is: a copy
    // would commit its pages a second time.
    if (text.size() >= kPiece) {
        if (flush() == 0)
            error_ = writeAll(fd_, text);
        return;
    }
    held_ += text;
    if (held_.size() >= kPiece)
        flush();
}

int Output::flush()
{
    if (error_ == 0)
        error_ = writeAll(fd_, held_);
    held_.clear();
    return error_;
}

int Output::close()
{
    if (flush() == 0 && ::close(fd_) != 0 && errno != EBADF)
        error_ = errno;
    return error_;
}

bool say(std::string_view text)
{
    std::string line = kCommandName;
    line += ": ";
    line += text;
    line += '\n';
    return writeAll(2, line) == 0;
}

} // namespace direrizi
