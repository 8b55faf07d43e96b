// SPDX-License-Identifier: MIT
// A C++ caller whose own classes bear the names, and the member
// signatures, that the INI layer's internals have. It links both static
// archives: were those names outside the project's namespace, the link
// would fail with multiple definitions, or one class's code would silently
// stand in for the other's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

class Input {
public:
    bool feed(const char *p, const char *end);
    bool finish();
};

class RecordStore {
public:
    ~RecordStore();
    char *grow(std::size_t size);
};

class SectionIndex {
public:
    char *find(const char *name, std::size_t length, uint32_t hash) const;
    static uint32_t hash(const char *name, std::size_t length);
};

class ByteMarks {
public:
    bool mark(const char *p, std::size_t n);
};

bool Input::feed(const char *p, const char *end) { return end - p == 7; }
bool Input::finish() { return true; }
RecordStore::~RecordStore() = default;
char *RecordStore::grow(std::size_t size)
{
    static char byte;
    return size == 1 ? &byte : nullptr;
}
char *SectionIndex::find(const char *, std::size_t, uint32_t) const { return nullptr; }
uint32_t SectionIndex::hash(const char *, std::size_t length) { return 40U + static_cast<uint32_t>(length); }
bool ByteMarks::mark(const char *, std::size_t n) { return n == 3; }

int main()
{
    // The caller's own classes answer as the caller wrote them...
    Input input;
    ByteMarks marks;
    RecordStore store;
    const SectionIndex index;
    if (!input.feed("abcdefg", "abcdefg" + 7) || !marks.mark("abc", 3) ||
        store.grow(1) == nullptr || SectionIndex::hash("", 2) != 42 ||
        index.find("s", 1, 0) != nullptr) {
        std::puts("FAIL: the caller's own classes were replaced");
        return 1;
    }
    // ...and the library still reads and lists with its own.
    const char text[] = "[s]\nab = 1\ncde = 2\n";
    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpenText(text, sizeof text - 1, "text", &ini, &error) != INI_OK) {
        std::printf("FAIL: %s\n", error.message);
        return 1;
    }
    char list[16] = {};
    int32_t pos = 0;
    const int32_t end = _direrizi_GetEntries(ini, "s", list, sizeof list, &pos);
    iniFileClose(ini);
    if (end != 7 || std::memcmp(list, "ab\0cde\0", 7) != 0) {
        std::puts("FAIL: the library's list is wrong");
        return 1;
    }
    std::puts("the caller's classes and the library's live side by side");
    return 0;
}
