/* SPDX-License-Identifier: MIT */
/* What the output fault shim (tests/cli/output_faults.c) does to a
 * program's calls: writes "abcdefgh" to fd 1 and fd 2 in turns, three to
 * each, closes both, and writes to fd 1 once more; tells each call's result
 * on fd 3, a line each: "write FD RESULT" or "close FD RESULT", with the
 * error's name after a result of -1. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static FILE *told;

static void tell(const char *call, int fd, long result)
{
    const char *error = "";
    if (result < 0)
        error = errno == EIO ? " EIO" : errno == EINTR ? " EINTR" : errno == EBADF ? " EBADF" : " other";
    fprintf(told, "%s %d %ld%s\n", call, fd, result, error);
}

int main(void)
{
    told = fdopen(3, "w");
    if (told == NULL)
        return 2;
    for (int i = 0; i < 3; ++i)
        for (int fd = 1; fd <= 2; ++fd)
            tell("write", fd, (long)write(fd, "abcdefgh", 8));
    for (int fd = 1; fd <= 2; ++fd)
        tell("close", fd, close(fd));
    tell("write", 1, (long)write(1, "abcdefgh", 8));
    return fclose(told) == 0 ? 0 : 2;
}
