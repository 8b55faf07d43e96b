// SPDX-License-Identifier: MIT
// The one place that words a fault as IniError holds it: the reason alone,
// and "FILE:LINE: reason" or "FILE: reason".
#ifndef REPORT_H
#define REPORT_H

#include <cstdint>

#include <direrizi/ini_file.h>

namespace direrizi {

// Fills error, when it is not NULL, with line (0 for none), osError and
// reason, and the message naming the file; returns status. When the
// message does not fit, the name gives way from its start: the line and
// the reason are what the reader needs, and a path's end says more than
// its beginning.
IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason, int osError = 0);

} // namespace direrizi

#endif
