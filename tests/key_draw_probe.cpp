// SPDX-License-Identifier: MIT
// The index's key as its draw leaves it, under a getrandom of this
// program's own: the layer's archive is linked in, so the draw made when
// the program loads calls this one, which does as its variables say.
//   KEY_DRAW_ERROR=E       fail with E (EINTR, ENOSYS, EAGAIN or EPERM),
//   KEY_DRAW_FAILURES=N    the first N calls only (every call without it);
//   KEY_DRAW_SHORT=1       give half the bytes asked for;
// and otherwise give the bytes 1, 2, 3 and so on. Prints the calls made and
// the key: "calls N key HEX", the key's second word first.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "section_index.h"

namespace {

int calls;

long variable(const char *name)
{
    const char *value = std::getenv(name);
    return value == nullptr ? -1 : std::strtol(value, nullptr, 10);
}

int error()
{
    const char *name = std::getenv("KEY_DRAW_ERROR");
    if (name == nullptr)
        return 0;
    const struct {
        const char *name;
        int code;
    } errors[] = {{"EINTR", EINTR}, {"ENOSYS", ENOSYS}, {"EAGAIN", EAGAIN}, {"EPERM", EPERM}};
    for (const auto &e : errors)
        if (std::strcmp(name, e.name) == 0)
            return e.code;
    return EINVAL;
}

} // namespace

extern "C" ssize_t getrandom(void *buffer, std::size_t length, unsigned int)
{
    ++calls;
    const long failures = variable("KEY_DRAW_FAILURES");
    if (error() != 0 && (failures < 0 || calls <= failures)) {
        errno = error();
        return -1;
    }
    if (variable("KEY_DRAW_SHORT") == 1)
        length /= 2;
    auto *bytes = static_cast<unsigned char *>(buffer);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    return static_cast<ssize_t>(length);
}

int main()
{
    std::printf("calls %d key %016" PRIx64 "\n", calls, direrizi::SectionIndex::key());
    return 0;
}
