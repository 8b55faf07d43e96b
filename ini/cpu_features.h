// SPDX-License-Identifier: MIT
// Which processor features the fast paths may use: chosen at run time in a
// 32-bit build, so that the library still runs on a plain i686, and known
// at compile time where the target has them all (amd64, whose baseline
// holds SSE2).
#ifndef CPU_FEATURES_H
#define CPU_FEATURES_H

namespace direrizi {

// libgcc reads the processor's features once, in a constructor that runs
// when the program or library is loaded, before the program's own and so
// before any thread it starts: threads then only read what it set (called
// before it, this says no, and the plain path is taken). A static set here
// at the first call would be a write that the first threads race to make.
inline bool haveSse2()
{
#ifdef __SSE2__
    return true;
#else
    return __builtin_cpu_supports("sse2");
#endif
}

} // namespace direrizi

#endif
