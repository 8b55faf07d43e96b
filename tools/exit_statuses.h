// SPDX-License-Identifier: MIT
// The exit statuses of list-entries, as --help and list-entries(1) tell them.
#ifndef LIST_ENTRIES_EXIT_STATUSES_H
#define LIST_ENTRIES_EXIT_STATUSES_H

namespace direrizi {

// One after another from 0, so that the docs' facts (tests/docs/facts.cpp),
// which every text's list of statuses is checked against, hold each status
// below kExitStatusEnd, one added later too.
enum ExitStatus { kListed, kFailed, kUsageError, kNoSuchSection, kNoSuchEntry, kExitStatusEnd };

} // namespace direrizi

#endif
