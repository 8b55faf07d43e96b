// SPDX-License-Identifier: MIT
// The buffer that list-entries hands to the listing.
#ifndef LIST_ENTRIES_LIST_BUFFER_H
#define LIST_ENTRIES_LIST_BUFFER_H

#include <cstddef>
#include <cstdint>

namespace direrizi {

// Address space for size bytes (any size from 0 to INT32_MAX) whose pages
// are committed only as the list writes them: a buffer of 2 GiB that holds a
// short list costs the pages of that list. Nothing here reads or writes it.
class ListBuffer {
public:
    explicit ListBuffer(int32_t size);
    ~ListBuffer();
    ListBuffer(const ListBuffer &) = delete;
    ListBuffer &operator=(const ListBuffer &) = delete;

    // Null when the address space could not be had.
    char *data() const { return data_; }

private:
    char *data_ = nullptr;
    std::size_t length_;
};

} // namespace direrizi

#endif
