// SPDX-License-Identifier: MIT
#include "ini_reading.h"

#include <thread>
#include <sys/socket.h>
#include <unistd.h>

Value propertyValue(IniHandle ini)
{
    // valueOf runs this lambda twice, first with a null buffer and size 0 and then with the size
    // that call asked for, so the property cursor has to stay where it is in between.
    return valueOf([ini](char *buffer, int32_t size) { return iniPropertyValue(ini, buffer, size); });
}

Value lookedUp(IniHandle ini, const std::string &section, const std::string &name)
{
    return valueOf([&](char *buffer, int32_t size) {
        return iniValueLookup(ini, section.c_str(), name.c_str(), buffer, size);
    });
}

// Walks the handle's own cursors, so a position the caller held in it is lost.
Dump dumpOf(IniHandle ini)
{
    Dump all;
    // On the heap, exactly as long as a name may be, so that a name written
    // past it shows under AddressSanitizer.
    const std::unique_ptr<char[]> name(new char[INI_NAME_MAX + 1]);
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name.get());
        // The name is copied out here because the property loop below writes entry names into the
        // same buffer.
        DumpedSection section{name.get(), {}};
        // This seek runs in the middle of the walk: the property loop and the next iniObjectNext
        // both rely on the cursor standing at this section afterwards.
        if (iniObjectSeek(ini, name.get()) != 1)
            contractBroken("the walk gave [" + section.name + "], which no seek finds");
        int64_t measure = 0;
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, name.get());
            const Value value = propertyValue(ini);
            if (value.result == INI_VALUE_MISSING)
                contractBroken("no value under the cursor at " + std::string(name.get()));
            section.entries.push_back({name.get(), value});
            // Each entry counts its name's length plus one, so entries "k" and "port" measure 2 +
            // 5 = 7; values add nothing.
            measure += static_cast<int64_t>(section.entries.back().name.size() + 1);
        }
        if (iniObjectMeasure(ini, section.name.c_str()) != measure)
            contractBroken("[" + section.name + "] measures other than its entries");
        all.push_back(section);
    }
    return all;
}

std::string shown(const Dump &dump)
{
    std::string all;
    for (const DumpedSection &s : dump) {
        all += "[" + s.name + "]";
        for (const DumpedEntry &e : s.entries) {
            all += " " + e.name;
            // A result counts one byte beyond the text, so an empty value has result 1 and shows
            // as "x=", apart from "x=(0)" for no value.
            if (e.value.result > 0)
                all += "=" + e.value.text;
            else if (e.value.result != INI_VALUE_NOT_KEPT)
                all += "=(" + std::to_string(e.value.result) + ")";
        }
    }
    return all;
}

// The open runs in the body, not in the initializers, because it may call tell and note, which
// push into told_ and notes_; those must be constructed by then. options_ holds this as the
// context, so the object must stay at its address.
OpenedWith::OpenedWith(const std::string &text, uint32_t flags, const char *name)
    : options_{{flags, &OpenedWith::tell, this}, &OpenedWith::note, this}
{
    status_ = flags == kWithoutOptions
                  ? iniFileOpenText(text.data(), text.size(), name, &ini_, &error_)
                  : iniFileOpenTextWith(text.data(), text.size(), name, options(), &ini_, &error_);
    check();
}

OpenedWith::OpenedWith(FromFd from, uint32_t flags)
    : options_{{flags, &OpenedWith::tell, this}, &OpenedWith::note, this}
{
    status_ = flags == kWithoutOptions
                  ? iniFileOpenFd(from.fd, from.name, &ini_, &error_)
                  : iniFileOpenFdWith(from.fd, from.name, options(), &ini_, &error_);
    check();
}

OpenedWith::OpenedWith(FromPath from, uint32_t flags)
    : options_{{flags, &OpenedWith::tell, this}, &OpenedWith::note, this}
{
    status_ = flags == kWithoutOptions ? iniFileOpen(from.path, &ini_, &error_)
                                       : iniFileOpenWith(from.path, options(), &ini_, &error_);
    check();
}

namespace {

// The pieces of a text in turn, sent as packets to a socket.
class PieceSender {
public:
    PieceSender(const InPieces &from, int out) : from_(from), out_(out) {}

    // Sends what the socket takes, waiting for room or not; false at a
    // send that failed, the layer having stopped reading and closed its end.
    bool send(int wait)
    {
        const std::string &text = from_.text;
        while (at_ < text.size()) {
            const std::size_t size = from_.sizes.empty() ? text.size() : from_.sizes[turn_];
            // A size of 0 is raised to 1, or the loop would never advance. Ten bytes with sizes
            // {4, 0} go out as 4, 1, 4 and 1.
            const std::size_t n = std::min(std::max<std::size_t>(size, 1), text.size() - at_);
            // Without MSG_NOSIGNAL, sending to a closed end would raise SIGPIPE and end the
            // program instead of returning an error.
            if (::send(out_, text.data() + at_, n, MSG_NOSIGNAL | wait) !=
                static_cast<ssize_t>(n))
                return false;
            // Position and turn move only after a send that worked, so a later call resumes with
            // the very piece that found no room.
            turn_ = from_.sizes.empty() ? 0 : (turn_ + 1) % from_.sizes.size();
            at_ += n;
        }
        return true;
    }

    bool done() const { return at_ == from_.text.size(); }

private:
    const InPieces &from_;
    int out_;
    std::size_t at_ = 0;
    std::size_t turn_ = 0;
};

} // namespace

// A socket of packets gives a read one packet, however much room the read
// has: the pieces reach the layer as they were cut, however the threads
// run. What the socket holds is sent before the open, and only a longer
// text needs a thread to send the rest while the layer reads.
OpenedWith::OpenedWith(const InPieces &from, uint32_t flags)
    : options_{{flags, &OpenedWith::tell, this}, &OpenedWith::note, this}
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        contractBroken("no socket pair for the pieces");
        // Returns without check(), which would report a second broken rule, since no open has
        // filled in a message.
        status_ = INI_ERROR_READ;
        return;
    }
    PieceSender sender(from, fds[1]);
    (void)sender.send(MSG_DONTWAIT);
    std::thread writer;
    // Closing the writing end is what gives the reader its end of input. An empty text is done at
    // once and comes here too.
    if (sender.done())
        close(fds[1]);
    else
        writer = std::thread([&sender, out = fds[1]] {
            (void)sender.send(0);
            close(out);
        });
    status_ = flags == kWithoutOptions
                  ? iniFileOpenFd(fds[0], "test.ini", &ini_, &error_)
                  : iniFileOpenFdWith(fds[0], "test.ini", options(), &ini_, &error_);
    // Closed before the join: if the open stopped early, the writer may be blocked in a send, and
    // only closing this end makes that send fail and the thread finish.
    close(fds[0]);
    if (writer.joinable())
        writer.join();
    check();
}

OpenedWith::~OpenedWith()
{
    iniFileClose(ini_);
}

const IniOptions *OpenedWith::options() const
{
    return &options_.options;
}

// An open gives a handle and a zeroed error, or no handle and a message.
void OpenedWith::check()
{
    const IniError zero{};
    // Compares the whole record, so even a byte left behind the message's terminating NUL counts
    // as an error.
    if (status_ == INI_OK && (ini_ == nullptr || std::memcmp(&error_, &zero, sizeof zero) != 0))
        contractBroken("an open gave INI_OK without a handle or with an error");
    if (status_ != INI_OK && (ini_ != nullptr || error_.message[0] == '\0'))
        contractBroken("a failed open gave a handle or no message");
}

void OpenedWith::tell(void *context, int32_t line, const char *reason)
{
    auto *self = static_cast<OpenedWith *>(context);
    if (!self->has(INI_SKIP_BAD_LINES) || line < 1 || reason == nullptr || reason[0] == '\0')
        contractBroken("told of a skipped line " + std::to_string(line) + " amiss");
    // contractBroken may return, so a null reason is replaced here before it can reach
    // std::string.
    self->told_.push_back({line, reason == nullptr ? "" : reason});
}

void OpenedWith::note(void *context, int32_t line, const char *note)
{
    auto *self = static_cast<OpenedWith *>(context);
    if (!self->has(INI_NOTES) || self->has(INI_DIALECT_PYTHON) || line < 1 || note == nullptr ||
        note[0] == '\0')
        contractBroken("told a note of line " + std::to_string(line) + " amiss");
    if (!self->notes_.empty() && self->notes_.back().line >= line)
        contractBroken("told a note of line " + std::to_string(line) + " out of file order");
    self->notes_.push_back({line, note == nullptr ? "" : note});
}

Dump OpenedWith::dump() const
{
    return status_ == INI_OK ? dumpOf(ini_) : Dump{};
}

std::string OpenedWith::outcome() const
{
    // Skipped lines are listed before noted ones, whatever order they were told in, so equal
    // outcomes do not show how the two were interleaved.
    std::string all;
    for (const Told &t : told_)
        all += "skipped " + std::to_string(t.line) + ": " + t.reason + "\n";
    for (const Told &t : notes_)
        all += "noted " + std::to_string(t.line) + ": " + t.reason + "\n";
    return all + (status_ == INI_OK ? shown(dump()) : std::string(error_.message));
}
