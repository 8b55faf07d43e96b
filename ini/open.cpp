// Opening and closing handles. Nothing thrown inside gets past the C API.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "ini_document.h"

namespace {

// "NAME:LINE: reason" (or "NAME: reason") in the error's buffer. When it does
// not fit, the name gives way from its start: the line and the reason are
// what the reader needs, and a path's end says more than its beginning.
IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason)
{
    if (error == nullptr)
        return status;
    error->line = line;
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

IniStatus parseInto(std::string_view text, const char *name, IniHandle *ini, IniError *error)
{
    auto file = std::make_unique<IniFile>();
    IniParseError failure;
    if (!iniParse(text, *file, failure))
        return report(error, INI_ERROR_SYNTAX, name, failure.line, failure.reason.c_str());
    *ini = file.release();
    if (error != nullptr)
        *error = IniError{};
    return INI_OK;
}

enum class Read { Done, Failed, TooLarge };

// Reads fd to its end into text, no further than one byte past the limit:
// a regular file's size is known before reading, a pipe's only by reading.
Read readAll(int fd, std::string &text, int &reason)
{
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > INI_SIZE_MAX)
            return Read::TooLarge;
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[65536];
    for (;;) {
        const std::size_t wanted = std::min(sizeof chunk, INI_SIZE_MAX + 1 - text.size());
        const ssize_t got = read(fd, chunk, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = errno;
            return Read::Failed;
        }
        if (got == 0)
            return Read::Done;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > INI_SIZE_MAX)
            return Read::TooLarge;
    }
}

IniStatus openFd(int fd, const char *name, IniHandle *ini, IniError *error)
{
    std::string text;
    int reason = 0;
    switch (readAll(fd, text, reason)) {
    case Read::Failed:
        return report(error, INI_ERROR_READ, name, 0, std::strerror(reason));
    case Read::TooLarge:
        return tooLarge(error, name);
    case Read::Done:
        break;
    }
    return parseInto(text, name, ini, error);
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
    return guarded(name, ini, error, [=] {
        if (length > INI_SIZE_MAX)
            return tooLarge(error, name);
        return parseInto(std::string_view(text, length), name, ini, error);
    });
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
            return report(error, INI_ERROR_READ, path, 0, std::strerror(errno));
        const IniStatus status = openFd(fd, path, ini, error);
        (void)close(fd); // read only: all it held has been read
        return status;
    });
}

void iniFileClose(IniHandle ini) noexcept
{
    delete ini;
}
