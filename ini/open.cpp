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

// Options that hold a flag this library does not know, or two dialects,
// fail the open before anything else; INI_OK when all are known.
IniStatus checkOptions(const IniOptions *options, const char *name, IniError *error)
{
    if (const uint32_t unknown = unknownFlags(options))
        return report(error, INI_ERROR_OPTIONS, name, 0, reasons::unknownFlags(unknown).c_str());
    if (const uint32_t dialects = conflictingFlags(options))
        return report(error, INI_ERROR_OPTIONS, name, 0, reasons::twoDialects(dialects).c_str());
    return INI_OK;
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

IniStatus failed(const Input &input, const char *name, IniError *error)
{
    const ReadFailure &f = input.failure();
    return report(error, f.status, name, f.line, f.reason.c_str());
}

// The bytes of fd, through one buffer, into the input: INI_OK once all
// are read and parsed.
IniStatus readFd(int fd, const char *name, Input &input, IniError *error)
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
        if (!input.feed(buffer.get(), buffer.get() + (static_cast<std::size_t>(got) - over)))
            return failed(input, name, error);
        if (over > 0)
            return tooLarge(error, name);
    }
    if (!input.finish())
        return failed(input, name, error);
    return INI_OK;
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
    if (const IniStatus status = checkOptions(options, name, error))
        return status;
    // What is read is what lies past the descriptor's offset, not the whole file.
    struct stat info {};
    off_t left = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        left = info.st_size - (offset > 0 ? offset : 0);
        if (left > 0 && static_cast<unsigned long long>(left) > INI_SIZE_MAX)
            return tooLarge(error, name);
    }
    const ReadOptions read = readOptions(options);
    auto file = std::make_unique<Document>(read);
    if (left > 0)
        file->entries.expect(static_cast<std::size_t>(left));
    const IniStatus status = readFd(fd, name, *inputFor(*file, read), error);
    return status == INI_OK ? opened(std::move(file), ini, error) : status;
}

IniStatus openText(const char *text, std::size_t length, const char *name,
                   const IniOptions *options, IniHandle *ini, IniError *error)
{
    if (const IniStatus status = checkOptions(options, name, error))
        return status;
    if (length > INI_SIZE_MAX)
        return tooLarge(error, name);
    const ReadOptions read = readOptions(options);
    auto file = std::make_unique<Document>(read);
    file->entries.expect(length);
    const std::unique_ptr<Input> input = inputFor(*file, read);
    if (!input->feed(text, text + length) || !input->finish())
        return failed(*input, name, error);
    return opened(std::move(file), ini, error);
}

IniStatus openPath(const char *path, const IniOptions *options, IniHandle *ini, IniError *error)
{
    if (const IniStatus status = checkOptions(options, path, error))
        return status;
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
