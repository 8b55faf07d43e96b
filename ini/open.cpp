// SPDX-License-Identifier: MIT
// Opening and closing handles. Nothing thrown inside gets past the C API.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "text_input.h"

using namespace direrizi;

namespace {

// The reason and the OS error on their own, and "NAME:LINE: reason" (or
// "NAME: reason") in the error's message. When it does
// not fit, the name gives way from its start: the line and the reason are
// what the reader needs, and a path's end says more than its beginning.
IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason, int osError = 0)
{
    if (error == nullptr)
        return status;
    error->line = line;
    error->osError = osError;
    (void)std::snprintf(error->reason, sizeof error->reason, "%s", reason);
    char tail[sizeof error->message];
    if (line > 0)
        (void)std::snprintf(tail, sizeof tail, ":%ld: %s", static_cast<long>(line), reason);
    else
        (void)std::snprintf(tail, sizeof tail, ": %s", reason);
    const std::size_t tailLength = std::strlen(tail);
    const std::size_t room = sizeof error->message - 1 - tailLength;
    std::size_t nameLength = std::strlen(name);
    char *out = error->message;
    if (nameLength > room) {
        constexpr std::string_view kCut = "...";
        const std::size_t cut = std::min(room, kCut.size());
        out = std::copy_n(kCut.data(), cut, out);
        name += nameLength - (room - cut);
        nameLength = room - cut;
    }
    out = std::copy_n(name, nameLength, out);
    std::copy_n(tail, tailLength + 1, out);
    return status;
}

IniStatus tooLarge(IniError *error, const char *name)
{
    const std::string reason = "longer than the " + std::to_string(INI_SIZE_MAX) +
                               " bytes that an INI file may have";
    return report(error, INI_ERROR_TOO_LARGE, name, 0, reason.c_str());
}

IniStatus readFailed(IniError *error, const char *name, int osError)
{
    return report(error, INI_ERROR_READ, name, 0, std::strerror(osError), osError);
}

IniStatus opened(std::unique_ptr<Document> file, IniHandle *ini, IniError *error)
{
    *ini = handleOf(file.release());
    if (error != nullptr)
        *error = IniError{};
    return INI_OK;
}

IniStatus failed(const TextInput &parser, const char *name, IniError *error)
{
    const IniParser::Failure &f = parser.failure();
    return report(error, f.status, name, f.line, f.reason.c_str());
}

// Reads fd through one buffer and parses each read's bytes as they come,
// so that it stops at the first fault in file order: a line that breaks
// the format (known at the line's end, a NUL at once), a read error, or a
// limit. A bad line at the start of an endless or slow input is told at
// once. A regular file's size is known before reading, a pipe's only by
// reading, and no more than one byte past the limit is read.
IniStatus openFd(int fd, const char *name, IniHandle *ini, IniError *error)
{
    // What is read is what lies past the descriptor's offset, not the whole file.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        const off_t left = info.st_size - (offset > 0 ? offset : 0);
        if (left > 0 && static_cast<unsigned long long>(left) > INI_SIZE_MAX)
            return tooLarge(error, name);
    }
    auto file = std::make_unique<Document>();
    TextInput parser(*file);
    const std::unique_ptr<char[]> buffer(new char[INI_READ_SIZE]);
    std::size_t total = 0;
    for (;;) {
        const std::size_t wanted = std::min(INI_READ_SIZE, INI_SIZE_MAX + 1 - total);
        const ssize_t got = read(fd, buffer.get(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return readFailed(error, name, errno);
        if (got == 0) // the input ended
            break;
        total += static_cast<std::size_t>(got);
        // The bytes within the limit come before it.
        const std::size_t over = total > INI_SIZE_MAX ? total - INI_SIZE_MAX : 0;
        if (!parser.feed(buffer.get(), buffer.get() + (static_cast<std::size_t>(got) - over)))
            return failed(parser, name, error);
        if (over > 0)
            return tooLarge(error, name);
    }
    if (!parser.finish())
        return failed(parser, name, error);
    return opened(std::move(file), ini, error);
}

IniStatus openText(const char *text, std::size_t length, const char *name, IniHandle *ini,
                   IniError *error)
{
    if (length > INI_SIZE_MAX)
        return tooLarge(error, name);
    auto file = std::make_unique<Document>();
    TextInput parser(*file);
    if (!parser.feed(text, text + length) || !parser.finish())
        return failed(parser, name, error);
    return opened(std::move(file), ini, error);
}

// Only allocation throws in this layer; whatever it throws is reported as
// running out of memory rather than ending the caller.
template <typename Open>
IniStatus guarded(const char *name, IniHandle *ini, IniError *error, Open open) noexcept
{
    *ini = nullptr;
    try {
        return open();
    } catch (...) {
        return report(error, INI_ERROR_MEMORY, name, 0, "out of memory");
    }
}

} // namespace

IniStatus iniFileOpenText(const char *text, size_t length, const char *name, IniHandle *ini,
                          IniError *error) noexcept
{
    return guarded(name, ini, error, [=] { return openText(text, length, name, ini, error); });
}

IniStatus iniFileOpenFd(int fd, const char *name, IniHandle *ini, IniError *error) noexcept
{
    return guarded(name, ini, error, [=] { return openFd(fd, name, ini, error); });
}

IniStatus iniFileOpen(const char *path, IniHandle *ini, IniError *error) noexcept
{
    return guarded(path, ini, error, [=] {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return readFailed(error, path, errno);
        const IniStatus status = openFd(fd, path, ini, error);
        (void)close(fd); // read only: all it held has been read
        return status;
    });
}

const char *iniLibraryVersion() noexcept
{
    return DIRERIZI_VERSION_STRING;
}

void iniFileClose(IniHandle ini) noexcept
{
    delete document(ini);
}
