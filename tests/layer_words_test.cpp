// SPDX-License-Identifier: MIT
// How list-entries words the layer's reasons and notes: the hint at the
// python dialect names --dialect=python, only where the reason ends in the
// library's name for it, and a note becomes a warning that names it too.
#include <gtest/gtest.h>

#include <string>

#include "layer_words.h"
#include "reasons.h"

namespace {

using direrizi::commandReason;
using direrizi::commandWarning;
namespace reasons = direrizi::reasons;

struct Worded {
    std::string reason;
    std::string told;
};

const std::string library = reasons::kPythonDialect;

const Worded reasonRows[] = {
    {reasons::kNoEqualsDeeper,
     "line is neither a section, an entry with '=', nor a comment; a value over several lines "
     "needs --dialect=python"},
    {reasons::kNoEquals, reasons::kNoEquals},
    {reasons::kDeeperAfterBareName, reasons::kDeeperAfterBareName},
    // The name alone, and with a byte more or less: only an end that is the
    // library's name whole is worded anew.
    {library, "--dialect=python"},
    {library.substr(1), library.substr(1)},
    {library + ".", library + "."},
    {"x " + library, "x --dialect=python"},
    {"", ""},
};

TEST(LayerWords, AReasonNamesTheOptionWhereItEndsInTheLibrarysName)
{
    for (const Worded &row : reasonRows)
        EXPECT_EQ(commandReason(row.reason.c_str()), row.told) << row.reason;
}

TEST(LayerWords, ANoteIsAWarningThatNamesTheOption)
{
    EXPECT_EQ(commandWarning(reasons::kNoteAfterBackslash),
              "entry after an entry that ends in '\\', as the value's next line would be; read "
              "with --dialect=python");
}

} // namespace
