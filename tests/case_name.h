// SPDX-License-Identifier: MIT
// Test names from a case table's behaviour texts.
#ifndef CASE_NAME_H
#define CASE_NAME_H

#include <cctype>
#include <string>

// "a cut's end" becomes "a_cut_s_end": GoogleTest names take only letters,
// digits and underscores.
inline std::string caseName(const char *behaviour)
{
    std::string name;
    for (const char *p = behaviour; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
    return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by its `behaviour` member.
struct ByBehaviour {
    template <class Info> std::string operator()(const Info &info) const
    {
        return caseName(info.param.behaviour);
    }
};

#endif
