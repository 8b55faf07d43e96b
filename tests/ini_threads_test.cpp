// SPDX-License-Identifier: MIT
// Handles used from several threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ini_test_support.h"
#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

namespace {

// Listings on different handles at once, each handle opened in its own
// thread, half from files and half from text: what the headers allow.
// tests/CMakeLists.txt also runs this alone under helgrind.
TEST(Threads, ListingsOnDifferentHandlesRunAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kSections = 50;
    std::vector<std::string> texts;
    std::vector<std::string> expected; // each section's entry list, in turn
    for (int t = 0; t < kThreads; ++t) {
        std::string text;
        std::string lists;
        for (int s = 0; s < kSections; ++s) {
            text += "[section " + std::to_string(s) + "]\n";
            lists += std::to_string(s) + ":";
            for (int e = 0; e <= s % 7; ++e) {
                const std::string name = "thread" + std::to_string(t) + " entry" +
                                         std::to_string(e) + std::string(40, 'x');
                text += name + " = value\n";
                lists += name + '\0';
            }
        }
        texts.push_back(text);
        expected.push_back(lists);
    }
    std::vector<std::unique_ptr<TempFile>> files;
    for (int t = 0; t < kThreads; t += 2)
        files.push_back(std::make_unique<TempFile>(texts[static_cast<std::size_t>(t)]));

    std::vector<std::string> listed(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto i = static_cast<std::size_t>(t);
            IniHandle ini = nullptr;
            const IniStatus status =
                t % 2 == 0 ? iniFileOpen(files[i / 2]->path(), &ini, nullptr)
                           : iniFileOpenText(texts[i].data(), texts[i].size(), "t.ini", &ini,
                                             nullptr);
            if (status != INI_OK)
                return;
            char name[INI_NAME_MAX + 1];
            std::vector<char> list(4096);
            for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
                iniObject(ini, name);
                int32_t position = 0;
                _direrizi_GetEntries(ini, name, list.data(), static_cast<int32_t>(list.size()),
                                     &position);
                listed[i] += std::string(name).substr(sizeof "section") + ":" +
                             std::string(list.data(), static_cast<std::size_t>(position));
            }
            iniFileClose(ini);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(listed, expected);
}

// A handle opened in one thread and read in another, both ways: the key
// its names were hashed with is the process's, not the opening thread's.
TEST(Threads, AHandleOpenedInOneThreadIsReadInAnother)
{
    std::string text;
    Names sections;
    for (int s = 0; s < 200; ++s) {
        sections.push_back("section " + std::to_string(s));
        text += "[" + sections.back() + "]\nk" + std::to_string(s) + "=1\n";
    }
    const auto opened = [&text] {
        IniHandle ini = nullptr;
        EXPECT_EQ(iniFileOpenText(text.data(), text.size(), "t.ini", &ini, nullptr), INI_OK);
        return ini;
    };
    const auto read = [&sections](IniHandle ini) {
        Names found;
        for (const std::string &section : sections)
            if (iniObjectSeek(ini, section.c_str()) == 1)
                found.push_back(section);
        return found;
    };
    IniHandle fromThread = nullptr;
    std::thread([&] { fromThread = opened(); }).join();
    EXPECT_EQ(read(fromThread), sections);
    iniFileClose(fromThread);
    IniHandle fromMain = opened();
    Names inThread;
    std::thread([&] { inThread = read(fromMain); }).join();
    EXPECT_EQ(inThread, sections);
    iniFileClose(fromMain);
}

// Lookups on one handle from threads at once, as ini_file.h allows
// iniObjectMeasure and iniValueLookup, which write nothing: helgrind
// (tests/CMakeLists.txt) fails on any write that they share.
TEST(Threads, LookupsOnOneHandleRunAtOnce)
{
    std::string text;
    for (int s = 0; s < 100; ++s)
        text += "[section " + std::to_string(s) + "]\nname = " + std::to_string(s) + "\n";
    IniHandle ini = nullptr;
    const IniOptions options{INI_KEEP_VALUES, nullptr, nullptr};
    ASSERT_EQ(iniFileOpenTextWith(text.data(), text.size(), "t.ini", &options, &ini, nullptr),
              INI_OK);
    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            char value[8];
            for (int s = 0; s < 100; ++s) {
                const std::string section = "section " + std::to_string(s);
                const bool right =
                    iniObjectMeasure(ini, section.c_str()) == 5 &&
                    iniValueLookup(ini, section.c_str(), "name", value, sizeof value) ==
                        static_cast<int32_t>(std::to_string(s).size() + 1) &&
                    value == std::to_string(s);
                wrong[static_cast<std::size_t>(t)] += right ? 0 : 1;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    iniFileClose(ini);
}

} // namespace
