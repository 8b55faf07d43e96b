/* SPDX-License-Identifier: MIT */
/* Faults of standard output, or of standard error, for the command's tests,
 * put in with LD_PRELOAD. Each is asked for by a variable:
 *   FAULT_WRITE_EIO=N    the Nth write to fd 1 fails with EIO, writing nothing
 *   FAULT_WRITE_EINTR=N  the Nth write to fd 1 is interrupted before a byte
 *   FAULT_WRITE_ZERO=N   the Nth write to fd 1 writes nothing and says so (0)
 *   FAULT_WRITE_SHORT=N  every write to fd 1 writes at most N bytes
 *   FAULT_CLOSE_EIO=1    close(1) closes it but fails with EIO, as NFS may
 *   FAULT_FD=2           the faults are those of fd 2 instead
 * Writes to other descriptors are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

static long number(const char *name)
{
    const char *value = getenv(name);
    return value == NULL ? 0 : atol(value);
}

static int faulted(void)
{
    const long fd = number("FAULT_FD");
    return fd == 0 ? 1 : (int)fd;
}

ssize_t write(int fd, const void *data, size_t size)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (real == NULL)
        *(void **)&real = dlsym(RTLD_NEXT, "write"); /* as POSIX's dlsym page does */
    if (fd == faulted()) {
        static long writes;
        ++writes;
        if (writes == number("FAULT_WRITE_EIO")) {
            errno = EIO;
            return -1;
        }
        if (writes == number("FAULT_WRITE_EINTR")) {
            errno = EINTR;
            return -1;
        }
        if (writes == number("FAULT_WRITE_ZERO"))
            return 0;
        const long most = number("FAULT_WRITE_SHORT");
        if (most > 0 && size > (size_t)most)
            size = (size_t)most;
    }
    return real(fd, data, size);
}

int close(int fd)
{
    static int (*real)(int);
    if (real == NULL)
        *(void **)&real = dlsym(RTLD_NEXT, "close");
    const int closed = real(fd);
    if (fd == faulted() && closed == 0 && number("FAULT_CLOSE_EIO") != 0) {
        errno = EIO;
        return -1;
    }
    return closed;
}
