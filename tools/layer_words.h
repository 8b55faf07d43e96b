// SPDX-License-Identifier: MIT
// How the command words what the layer tells of a file's lines: the layer
// names the library's flag in a hint, the command the option a user types.
#ifndef LAYER_WORDS_H
#define LAYER_WORDS_H

#include <string>

namespace direrizi {

// The layer's reason for a line it refused or skipped, as the command tells
// it: the same words, but a hint at the python dialect names --dialect=python.
std::string commandReason(const char *reason);

// A note of INI_NOTES as the command's warning tells it, after "warning: ".
std::string commandWarning(const char *note);

} // namespace direrizi

#endif
