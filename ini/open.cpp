// Opening and closing handles. Nothing thrown inside gets past the C API.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "ini_document.h"

namespace {

IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason)
{
    if (error != nullptr) {
        error->line = line;
        // A message longer than the buffer is cut short, which is all right
        // for a message.
        if (line > 0)
            (void)std::snprintf(error->message, sizeof error->message, "%s:%ld: %s", name,
                                static_cast<long>(line), reason);
        else
            (void)std::snprintf(error->message, sizeof error->message, "%s: %s", name, reason);
    }
    return status;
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

// Reads the whole file; false with errno's reason on failure.
bool readFile(const char *path, std::string &text, int &reason)
{
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr) {
        reason = errno;
        return false;
    }
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, got);
    const bool ok = std::ferror(f) == 0;
    reason = errno;
    (void)std::fclose(f); // read only: all it held has been read
    return ok;
}

} // namespace

IniStatus iniFileOpenText(const char *text, size_t length, const char *name, IniHandle *ini,
                          IniError *error) noexcept
{
    *ini = nullptr;
    try {
        return parseInto(std::string_view(text, length), name, ini, error);
    } catch (const std::bad_alloc &) {
        return report(error, INI_ERROR_MEMORY, name, 0, "out of memory");
    }
}

IniStatus iniFileOpen(const char *path, IniHandle *ini, IniError *error) noexcept
{
    *ini = nullptr;
    try {
        std::string text;
        int reason = 0;
        if (!readFile(path, text, reason))
            return report(error, INI_ERROR_READ, path, 0, std::strerror(reason));
        return parseInto(text, path, ini, error);
    } catch (const std::bad_alloc &) {
        return report(error, INI_ERROR_MEMORY, path, 0, "out of memory");
    }
}

void iniFileClose(IniHandle ini) noexcept
{
    delete ini;
}
