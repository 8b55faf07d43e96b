// SPDX-License-Identifier: MIT
#include "list_buffer.h"

#include <sys/mman.h>

namespace direrizi {

// An anonymous private mapping reads as zeros and takes a page only when a
// byte in it is written; MAP_NORESERVE asks for no swap to be set aside.
// At least one byte, so that a buffer of size 0 still has an address.
ListBuffer::ListBuffer(int32_t size)
    : length_(size > 0 ? static_cast<std::size_t>(size) : 1)
{
    void *p = mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED)
        data_ = static_cast<char *>(p);
}

ListBuffer::~ListBuffer()
{
    if (data_ != nullptr)
        (void)munmap(data_, length_);
}

} // namespace direrizi
