/* SPDX-License-Identifier: MIT */
/* Allocations that fail, for the command's tests, put in with LD_PRELOAD.
 * Each is asked for by a variable:
 *   FAULT_MALLOC=N        the Nth call of malloc fails with ENOMEM, and only it
 *   FAULT_MALLOC_FROM=N   the Nth call and every one after it fail so
 *   FAULT_MALLOC_COUNT=F  at exit, the calls of malloc made are written to the
 *                         file F, so that a test knows how many to fail in turn
 * operator new, std::string and the rest of the C++ runtime take their memory
 * from malloc, so that each of their allocations can be failed too. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);

static long calls;

static long number(const char *name)
{
    const char *value = getenv(name);
    return value == NULL ? 0 : atol(value);
}

void *malloc(size_t size)
{
    static long failing = -1;
    static long from;
    if (failing < 0) {
        failing = number("FAULT_MALLOC");
        from = number("FAULT_MALLOC_FROM");
    }
    ++calls;
    if (calls == failing || (from > 0 && calls >= from)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

/* Written with write(2) alone: nothing here may allocate. */
__attribute__((destructor)) static void tellCalls(void)
{
    const char *path = getenv("FAULT_MALLOC_COUNT");
    if (path == NULL)
        return;
    char digits[24];
    int length = snprintf(digits, sizeof digits, "%ld\n", calls);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, digits, (size_t)length) != length)
        (void)unlink(path);
    (void)close(fd);
}
