// SPDX-License-Identifier: MIT
// The shared libraries as a program loads them at run time: each name found
// plain, as dlsym looks it up, and in its version node.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

namespace {

class Loaded {
public:
    // RTLD_GLOBAL for the INI library, whose five operations the listing's
    // library leaves to whatever is loaded.
    Loaded(const char *path, int flags) : handle_(dlopen(path, RTLD_NOW | flags)) {}
    ~Loaded()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;

    void *handle() const { return handle_; }
    template <typename F>
    F *plain(const char *name) const { return reinterpret_cast<F *>(dlsym(handle_, name)); }
    template <typename F>
    F *versioned(const char *name, const char *node) const
    {
        return reinterpret_cast<F *>(dlvsym(handle_, name, node));
    }

private:
    void *handle_;
};

TEST(SharedLibraries, FindEachNamePlainAndInItsVersionNode)
{
    const Loaded ini(DIRERIZI_INI_SHARED, RTLD_GLOBAL);
    ASSERT_NE(ini.handle(), nullptr) << dlerror();
    const Loaded listing(DIRERIZI_SHARED, RTLD_LOCAL);
    ASSERT_NE(listing.handle(), nullptr) << dlerror();

    auto *list = listing.plain<decltype(_direrizi_GetEntries)>("_direrizi_GetEntries");
    ASSERT_NE(list, nullptr) << dlerror();
    EXPECT_EQ(list, listing.versioned<decltype(_direrizi_GetEntries)>("_direrizi_GetEntries",
                                                                      "DIRERIZI_1.0"));
    EXPECT_EQ(listing.versioned<void>("_direrizi_GetEntries", "DIRERIZI_INI_1.0"), nullptr)
        << "found in a node that is not its own";

    auto *open = ini.plain<decltype(iniFileOpenText)>("iniFileOpenText");
    auto *close = ini.plain<decltype(iniFileClose)>("iniFileClose");
    auto *version = ini.plain<decltype(iniLibraryVersion)>("iniLibraryVersion");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(open, ini.versioned<decltype(iniFileOpenText)>("iniFileOpenText",
                                                             "DIRERIZI_INI_1.0"));
    EXPECT_STREQ(version(), DIRERIZI_VERSION_STRING);
    // The calls added in 1.1 are in their own node, which inherits 1.0's.
    for (const char *name : {"iniFileOpenWith", "iniFileOpenFdWith", "iniFileOpenTextWith",
                             "iniPropertyValue", "iniValueLookup"}) {
        void *found = ini.plain<void>(name);
        EXPECT_NE(found, nullptr) << name;
        EXPECT_EQ(found, ini.versioned<void>(name, "DIRERIZI_INI_1.1")) << name;
        EXPECT_EQ(ini.versioned<void>(name, "DIRERIZI_INI_1.0"), nullptr) << name;
    }
    // And 1.2's in theirs, which inherits 1.1's.
    void *part = ini.plain<void>("iniPropertyValuePart");
    EXPECT_NE(part, nullptr);
    EXPECT_EQ(part, ini.versioned<void>("iniPropertyValuePart", "DIRERIZI_INI_1.2"));
    EXPECT_EQ(ini.versioned<void>("iniPropertyValuePart", "DIRERIZI_INI_1.1"), nullptr);

    // The two, as loaded, list a section together.
    IniHandle handle = nullptr;
    IniError error{};
    ASSERT_EQ(open("[s]\nk=1\nmm=2\n", 13, "t", &handle, &error), INI_OK) << error.message;
    char buffer[16] = {};
    int32_t position = 0;
    EXPECT_EQ(list(handle, "s", buffer, sizeof buffer, &position), 5);
    EXPECT_EQ(std::string(buffer, 5), std::string("k\0mm\0", 5));
    close(handle);
}

} // namespace
