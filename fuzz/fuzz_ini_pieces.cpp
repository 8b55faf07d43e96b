// SPDX-License-Identifier: MIT
// One input, three ways in, one outcome, in the dialect the input picks:
// the text whole through iniFileOpenTextWith, the same bytes through
// iniFileOpenFdWith from a pipe in reads of sizes the fuzzer picks, and the
// layer's input stage fed one byte at a time, where no line is ever whole
// in a piece and the byte-wise states read all that the whole-line path
// reads otherwise. Each must give the same sections, names, measures and
// values, and tell the same skipped lines with the same reasons, or give
// the same status, line and reason.
//
// The input: the flags (open_options.h), a byte n, then n bytes of read
// sizes (each 1 to 255, cycled through, a zero byte meaning all that is
// left), then the text.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <direrizi/ini_file.h>
#include "ini_document.h"
#include "open_options.h"
#include "text_input.h"

namespace {

// The reads the writer makes one at a time, waiting for each to be taken;
// the rest goes at once, so that a long input costs few handovers.
constexpr std::size_t kPacedReads = 64;
constexpr const char *kName = "fuzz.ini";

// The lines skipped, as told, before the rest of an outcome.
std::string skippedOutcome(const OpenOptions &options)
{
    std::string all;
    for (const std::string &line : options.skipped)
        all += "skipped " + line + "\n";
    return all;
}

// Everything a handle gives, values too, or the failure, in one string.
std::string handleOutcome(IniHandle ini)
{
    std::string all;
    std::vector<char> name(INI_NAME_MAX + 1);
    std::vector<char> entry(INI_NAME_MAX + 1);
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name.data());
        all += "[" + std::string(name.data()) + "] " +
               std::to_string(iniObjectMeasure(ini, name.data())) + ":";
        iniObjectSeek(ini, name.data());
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, entry.data());
            const ValueRead value = readValue(0, [ini](char *b, int32_t n) {
                return iniPropertyValue(ini, b, n);
            });
            const ValueRead whole = readValue(value.result > 0 ? value.result : 1,
                                              [ini](char *b, int32_t n) {
                                                  return iniPropertyValue(ini, b, n);
                                              });
            all += std::string(entry.data()) + '\0' + std::to_string(value.result) + '=' +
                   whole.text + '\0';
        }
        all += '\n';
    }
    iniFileClose(ini);
    return all;
}

std::string failureOutcome(IniStatus status, int32_t line, const std::string &reason)
{
    return "failed " + std::to_string(status) + " at " + std::to_string(line) + ": " + reason;
}

// The reason of an open's message, past "fuzz.ini:LINE: " or "fuzz.ini: ".
std::string apiOutcome(IniStatus status, IniHandle ini, const IniError &error)
{
    if (status == INI_OK)
        return handleOutcome(ini);
    if (ini != nullptr)
        std::abort();
    std::string prefix = kName + std::string(":");
    if (error.line > 0)
        prefix += std::to_string(error.line) + ":";
    prefix += " ";
    const std::string message = error.message;
    if (message.compare(0, prefix.size(), prefix) != 0)
        std::abort();
    return failureOutcome(status, error.line, message.substr(prefix.size()));
}

std::string wholeText(const std::string &text, uint32_t flags)
{
    const OpenOptions options(flags);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status =
        iniFileOpenTextWith(text.data(), text.size(), kName, options.get(), &ini, &error);
    return skippedOutcome(options) + apiOutcome(status, ini, error);
}

// Writes a read's bytes and waits until the reader has taken them, so that
// its next read begins where this one ended; false once the reader is done.
bool writeRead(int fd, const char *p, std::size_t n, const std::atomic<bool> &readerDone)
{
    for (std::size_t done = 0; done < n;) {
        const ssize_t put = write(fd, p + done, n - done);
        if (put <= 0)
            return false; // the reader stopped at a fault
        done += static_cast<std::size_t>(put);
    }
    for (;;) {
        int left = 0;
        if (readerDone || ioctl(fd, FIONREAD, &left) != 0)
            return false;
        if (left == 0)
            return true;
        (void)sched_yield();
    }
}

std::string throughPipe(const std::string &text, const std::vector<std::size_t> &sizes,
                        uint32_t flags)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    // As much as the layer asks for at once, so that a read is never cut by
    // the pipe's room.
    (void)fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(INI_READ_SIZE));
    std::atomic<bool> readerDone{false};
    std::thread writer([&text, &sizes, &readerDone, out = fds[1]] {
        std::size_t at = 0;
        bool going = true;
        for (std::size_t i = 0; going && i < kPacedReads && !sizes.empty() && at < text.size();
             ++i) {
            const std::size_t size = sizes[i % sizes.size()];
            const std::size_t n = std::min(size == 0 ? text.size() : size, text.size() - at);
            going = writeRead(out, text.data() + at, n, readerDone);
            at += n;
        }
        for (; going && at < text.size(); at += std::min(INI_READ_SIZE, text.size() - at))
            going = writeRead(out, text.data() + at, std::min(INI_READ_SIZE, text.size() - at),
                              readerDone);
        close(out);
    });
    const OpenOptions options(flags);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpenFdWith(fds[0], kName, options.get(), &ini, &error);
    readerDone = true;
    close(fds[0]); // a writer still writing gets EPIPE and stops
    writer.join();
    return skippedOutcome(options) + apiOutcome(status, ini, error);
}

std::string byteByByte(const std::string &text, uint32_t flags)
{
    const OpenOptions options(flags);
    // The handle and the input as the open makes them for these flags.
    const direrizi::ReadOptions read = direrizi::readOptions(options.get());
    auto file = std::make_unique<direrizi::Document>(read);
    const auto input = direrizi::inputFor(*file, read);
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size(); ++at)
        ok = input->feed(text.data() + at, text.data() + at + 1);
    if (!ok || !input->finish()) {
        const auto &f = input->failure();
        return skippedOutcome(options) + failureOutcome(f.status, f.line, f.reason);
    }
    return skippedOutcome(options) + handleOutcome(direrizi::handleOf(file.release()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    (void)signal(SIGPIPE, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t flags = flagsOf(data[0]);
    const std::size_t count = std::min<std::size_t>(data[1], size - 2);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 2; i < 2 + count; ++i)
        sizes.push_back(data[i] == 0 ? 0 : std::size_t{data[i]});
    const std::string text(reinterpret_cast<const char *>(data) + 2 + count, size - 2 - count);

    const std::string whole = wholeText(text, flags);
    if (throughPipe(text, sizes, flags) != whole || byteByByte(text, flags) != whole)
        std::abort();
    return 0;
}
