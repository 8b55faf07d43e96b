// SPDX-License-Identifier: MIT
// Opening and closing handles. Nothing thrown inside gets past the C API.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "reasons.h"
#include "report.h"
#include "text_input.h"

using namespace direrizi;

namespace {

IniStatus tooLarge(IniError *error, const char *name)
{
    return report(error, INI_ERROR_TOO_LARGE, name, 0, reasons::inputTooLong().c_str());
}

constexpr uint32_t kKnownFlags =
    INI_KEEP_VALUES | INI_DIALECT_PYTHON | INI_BARE_NAMES | INI_IGNORE_CASE | INI_SKIP_BAD_LINES;

// The flags of an open: 0 for none, which is the default open.
uint32_t flagsOf(const IniOptions *options)
{
    return options == nullptr ? 0 : options->flags;
}

IniStatus badOptions(IniError *error, const char *name, uint32_t flags)
{
    return report(error, INI_ERROR_OPTIONS, name, 0,
                  reasons::unknownFlags(flags & ~kKnownFlags).c_str());
}

// A handle for the open's options, whose parser they choose.
std::unique_ptr<Document> documentFor(uint32_t flags)
{
    auto file = std::make_unique<Document>();
    readWith(*file, flags);
    return file;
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

template <typename Input>
IniStatus failed(const Input &parser, const char *name, IniError *error)
{
    const IniParser::Failure &f = parser.failure();
    return report(error, f.status, name, f.line, f.reason.c_str());
}

// The bytes of fd, through one buffer, into the parser: INI_OK once all
// are read and parsed.
template <typename Input>
IniStatus readFd(int fd, const char *name, Input &parser, IniError *error)
{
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
    return INI_OK;
}

// Each parser in a frame of its own, so that the default open's is as it
// was before the other parser came, where its marks' place was measured.
template <typename Parser, typename... Options>
__attribute__((noinline)) IniStatus readFdInto(int fd, const char *name, Document &file,
                                               IniError *error, const Options &...options)
{
    TextInput<Parser> parser(file, options...);
    return readFd(fd, name, parser, error);
}

// Reads fd through one buffer and parses each read's bytes as they come,
// so that it stops at the first fault in file order: a line that breaks
// the format (known at the line's end, a NUL at once), a read error, or a
// limit. A bad line at the start of an endless or slow input is told at
// once. A regular file's size is known before reading, a pipe's only by
// reading, and no more than one byte past the limit is read.
IniStatus openFd(int fd, const char *name, const IniOptions *options, IniHandle *ini,
                 IniError *error)
{
    const uint32_t flags = flagsOf(options);
    if ((flags & ~kKnownFlags) != 0)
        return badOptions(error, name, flags);
    // What is read is what lies past the descriptor's offset, not the whole file.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        const off_t left = info.st_size - (offset > 0 ? offset : 0);
        if (left > 0 && static_cast<unsigned long long>(left) > INI_SIZE_MAX)
            return tooLarge(error, name);
    }
    auto file = documentFor(flags);
    const IniStatus status = flags == 0 ? readFdInto<IniParser>(fd, name, *file, error)
                                        : readFdInto<LineParser>(fd, name, *file, error, *options);
    return status == INI_OK ? opened(std::move(file), ini, error) : status;
}

template <typename Input>
bool parseText(Input &parser, const char *text, std::size_t length)
{
    return parser.feed(text, text + length) && parser.finish();
}

IniStatus openText(const char *text, std::size_t length, const char *name,
                   const IniOptions *options, IniHandle *ini, IniError *error)
{
    const uint32_t flags = flagsOf(options);
    if ((flags & ~kKnownFlags) != 0)
        return badOptions(error, name, flags);
    if (length > INI_SIZE_MAX)
        return tooLarge(error, name);
    auto file = documentFor(flags);
    if (flags == 0) {
        TextInput<IniParser> parser(*file);
        if (!parseText(parser, text, length))
            return failed(parser, name, error);
    } else {
        TextInput<LineParser> parser(*file, *options);
        if (!parseText(parser, text, length))
            return failed(parser, name, error);
    }
    return opened(std::move(file), ini, error);
}

IniStatus openPath(const char *path, const IniOptions *options, IniHandle *ini, IniError *error)
{
    const uint32_t flags = flagsOf(options);
    if ((flags & ~kKnownFlags) != 0)
        return badOptions(error, path, flags);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return readFailed(error, path, errno);
    const IniStatus status = openFd(fd, path, options, ini, error);
    (void)close(fd); // read only: all it held has been read
    return status;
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
        return report(error, INI_ERROR_MEMORY, name, 0, reasons::kOutOfMemory);
    }
}

} // namespace

IniStatus iniFileOpenText(const char *text, size_t length, const char *name, IniHandle *ini,
                          IniError *error) noexcept
{
    return iniFileOpenTextWith(text, length, name, nullptr, ini, error);
}

IniStatus iniFileOpenFd(int fd, const char *name, IniHandle *ini, IniError *error) noexcept
{
    return iniFileOpenFdWith(fd, name, nullptr, ini, error);
}

IniStatus iniFileOpen(const char *path, IniHandle *ini, IniError *error) noexcept
{
    return iniFileOpenWith(path, nullptr, ini, error);
}

IniStatus iniFileOpenTextWith(const char *text, size_t length, const char *name,
                              const IniOptions *options, IniHandle *ini, IniError *error) noexcept
{
    return guarded(name, ini, error,
                   [=] { return openText(text, length, name, options, ini, error); });
}

IniStatus iniFileOpenFdWith(int fd, const char *name, const IniOptions *options, IniHandle *ini,
                            IniError *error) noexcept
{
    return guarded(name, ini, error, [=] { return openFd(fd, name, options, ini, error); });
}

IniStatus iniFileOpenWith(const char *path, const IniOptions *options, IniHandle *ini,
                          IniError *error) noexcept
{
    return guarded(path, ini, error, [=] { return openPath(path, options, ini, error); });
}

const char *iniLibraryVersion() noexcept
{
    return DIRERIZI_VERSION_STRING;
}

void iniFileClose(IniHandle ini) noexcept
{
    delete document(ini);
}
