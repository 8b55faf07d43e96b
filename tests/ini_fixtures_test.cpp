// SPDX-License-Identifier: MIT
// Files as other programs write them (tests/fixtures: tox, setuptools,
// systemd, coverage, a desktop entry, git), and what each dialect reads of
// them or the line it refuses, and the lines that INI_NOTES tells.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "ini_rows.h"
#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

// Each row of the table starts from this base or the python one. Both keep values, because the
// readings below compare values as well as names.
constexpr uint32_t plain = INI_KEEP_VALUES;
constexpr uint32_t python = INI_KEEP_VALUES | INI_DIALECT_PYTHON;
constexpr uint32_t bare = INI_BARE_NAMES;
// Marks a name that stood on its line with no '=', as distinct from one whose value is empty: in
// tox.ini read with bare names, "-r requirements.txt" has noValue while "deps" has "".
constexpr std::nullopt_t noValue = std::nullopt;

// A row expects either a reading or a failure. With a failure set, the test returns before it
// looks at the reading, so such rows leave it {}. The notes are compared either way.
struct FixtureCase {
    const char *behaviour;
    const char *file;
    // Given without INI_NOTES, which the test adds to every open itself.
    uint32_t flags;
    Reading reading;
    std::optional<Line> failure = {}; // its line, and a part of its reason
    // Compared by count, order, line and reason. Left empty, it demands that the open tells no
    // note at all.
    std::vector<Line> notes = {};     // with INI_NOTES, each note whole
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixtureCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FixtureCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

// Returns a value, so it can't use ASSERT_TRUE, which returns void. A file that won't open is
// reported by name, and the test goes on with an empty text.
std::string fixture(const char *file)
{
    std::ifstream in(std::string(DIRERIZI_FIXTURES) + "/" + file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    // Stream buffer iterators take each byte as it is. Formatted reading would skip blanks and
    // line ends, and with them the indentation that sets the dialects apart.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This section and toxLint have only one-line values, so the default reading with bare names and
// the python one share them.
const Section toxTop{"tox", {{"envlist", "py311, lint"}, {"isolated_build", "true"}}};
const Section toxLint{"testenv:lint",
                      {{"skip_install", "true"}, {"deps", "ruff"}, {"commands", "ruff check ."}}};
const Section setupMetadata{"metadata",
                            {{"name", "example-tool"},
                             {"version", "attr: example.__version__"},
                             {"description", "An example: nothing more"}}};
// The python reading, where the backslash and the line end both stay in ExecStart's value. The
// default row with bare names takes [Unit] and [Install] from here as unit[0] and unit[2], so the
// order of the sections matters to it.
const Reading unit{
    {"Unit",
     {{"Description", "Example daemon"},
      {"After", "network-online.target"},
      {"Wants", "network-online.target"}}},
    {"Service",
     {{"Type", "simple"},
      {"Environment", "\"MODE=fast\" \"LEVEL=2\""},
      {"ExecStart", "/usr/bin/exampled --config /etc/example.conf \\\n--verbose"},
      {"ExecStartPost", ""},
      {"Restart", "on-failure"}}},
    {"Install", {{"WantedBy", "multi-user.target"}}}};
// The French name is split into two literals because a hex escape takes in every hex digit that
// follows: unsplit, the 'e' of "exemples" would join \x99.
const Reading desktop{
    {"Desktop Entry",
     {{"Type", "Application"},
      {"Name", "Example Viewer"},
      {"Name[de]", "Beispielbetrachter"},
      {"Name[fr]", "Visionneuse d\xE2\x80\x99" "exemples"},
      {"Exec", "example-viewer %U"},
      {"Categories", "Graphics;Viewer;"}}},
    {"Desktop Action new-window", {{"Name", "New Window"}, {"Exec", "example-viewer --new-window"}}}};
// A value that starts on the line after its name begins with a line end, as the empty first line
// is joined too. The default reading with bare names splits the same text at the first '=', so "if
// __name__ == .__main__.:" becomes the name "if __name__" with the value "= .__main__.:".
const Reading coverage{
    {"run", {{"branch", "True"}, {"omit", "\n*/tests/*"}}},
    {"report",
     {{"exclude_lines", "\nif __name__ == .__main__.:\npragma: no cover"}, {"show_missing", "True"}}}};
// [core] before any merging, for the rows that match case and so keep "Core" as a third section.
const Section gitCore{"core",
                      {{"repositoryformatversion", "0"}, {"filemode", "true"}, {"bare", "false"}}};
const Section gitOrigin{"remote \"origin\"",
                        {{"url", "https://example.invalid/project.git"},
                         {"fetch", "+refs/heads/*:refs/remotes/origin/*"}}};

// Expected with and without bare names. A continuation line keeps the blanks around its '=', as in
// "PYTHONHASHSEED = 0", where the default dialect reads an entry with the value "0".
const Reading toxPython{
    toxTop,
    {"testenv",
     {{"deps", "\npytest>=7\n-r requirements.txt"},
      {"setenv", "\nVIRTUAL_ENV={envdir}\nPYTHONHASHSEED = 0"},
      {"commands", "pytest {posargs:tests}"}}},
    toxLint};
// [Core] merged into [core], the later bare name after the boolean.
const Reading gitAnyCase{{"core",
                          {{"repositoryformatversion", "0"},
                           {"filemode", "true"},
                           {"bare", "false"},
                           {"bare", noValue},
                           {"editor", "vi"}}},
                         gitOrigin};

const FixtureCase fixtureCases[] = {
    // tox: the default format reads each indented requirement as an entry
    // of its own, and stops at one with no '='.
    {"tox default", "tox.ini", plain, {}, Line{8, "nor a comment"}, {{7, noteEmpty}}},
    {"tox default with bare names", "tox.ini", plain | bare,
     {toxTop,
      {"testenv",
       {{"deps", ""},
        {"pytest>", "7"},
        {"-r requirements.txt", noValue},
        {"setenv", ""},
        {"VIRTUAL_ENV", "{envdir}"},
        {"PYTHONHASHSEED", "0"},
        {"commands", "pytest {posargs:tests}"}}},
      toxLint},
     {},
     {{7, noteEmpty}, {10, noteEmpty}}},
    {"tox python", "tox.ini", python, toxPython},
    {"tox python with bare names", "tox.ini", python | bare, toxPython},
    // setuptools: a requirement without a version has no '='.
    {"setup.cfg default", "setup.cfg", plain, {}, Line{11, "nor a comment"}, {{10, noteEmpty}}},
    {"setup.cfg default with bare names", "setup.cfg", plain | bare,
     {setupMetadata,
      {"options",
       {{"packages", "find:"},
        {"python_requires", ">=3.8"},
        {"install_requires", ""},
        {"requests>", "2.28"},
        {"click", noValue}}},
      {"options.entry_points",
       {{"console_scripts", ""}, {"example", "example.cli:main"},
        {"example-admin", "example.admin:main"}}}},
     {},
     {{10, noteEmpty}, {15, noteEmpty}}},
    {"setup.cfg python", "setup.cfg", python,
     {setupMetadata,
      {"options",
       {{"packages", "find:"},
        {"python_requires", ">=3.8"},
        {"install_requires", "\nrequests>=2.28\nclick"}}},
      {"options.entry_points",
       {{"console_scripts", "\nexample = example.cli:main\nexample-admin = example.admin:main"}}}}},
    // systemd: its backslash-joined line is a continuation only to python.
    {"systemd unit default", "example.service", plain, {}, Line{11, "python"}},
    {"systemd unit default with bare names", "example.service", plain | bare,
     {unit[0],
      {"Service",
       {{"Type", "simple"},
        {"Environment", "\"MODE=fast\" \"LEVEL=2\""},
        {"ExecStart", "/usr/bin/exampled --config /etc/example.conf \\"},
        {"--verbose", noValue},
        {"ExecStartPost", ""},
        {"Restart", "on-failure"}}},
      unit[2]},
     {},
     {{11, noteBackslash}}},
    {"systemd unit python", "example.service", python, unit},
    {"systemd unit python with bare names", "example.service", python | bare, unit},
    // coverage: its patterns go on over lines, one of them with '='.
    {"coveragerc default", "coveragerc", plain, {}, Line{5, "python"}},
    {"coveragerc default with bare names", "coveragerc", plain | bare,
     {{"run", {{"branch", "True"}, {"omit", ""}, {"*/tests/*", noValue}}},
      {"report",
       {{"exclude_lines", ""},
        {"if __name__", "= .__main__.:"},
        {"pragma: no cover", noValue},
        {"show_missing", "True"}}}},
     {},
     {{5, noteEmpty}, {9, noteEmpty}}},
    {"coveragerc python", "coveragerc", python, coverage},
    {"coveragerc python with bare names", "coveragerc", python | bare, coverage},
    // A desktop entry reads the same in every dialect.
    {"desktop entry default", "example-viewer.desktop", plain, desktop},
    {"desktop entry default with bare names", "example-viewer.desktop", plain | bare, desktop},
    {"desktop entry python", "example-viewer.desktop", python, desktop},
    {"desktop entry python with bare names", "example-viewer.desktop", python | bare, desktop},
    // git: a bare boolean, and [Core] that git takes for [core].
    {"git config default", "git-config", plain, {}, Line{9, "nor a comment"}},
    {"git config python", "git-config", python, {}, Line{9, "':'"}},
    {"git config default with bare names", "git-config", plain | bare,
     {gitCore, gitOrigin, {"Core", {{"bare", noValue}, {"editor", "vi"}}}}},
    {"git config python with bare names", "git-config", python | bare,
     {gitCore, gitOrigin, {"Core", {{"bare", noValue}, {"editor", "vi"}}}}},
    {"git config default with bare names whatever the case", "git-config",
     plain | bare | INI_IGNORE_CASE,
     gitAnyCase},
    {"git config python with bare names whatever the case", "git-config",
     python | bare | INI_IGNORE_CASE,
     gitAnyCase},
};

class Fixture : public ::testing::TestWithParam<FixtureCase> {};

// Read with INI_NOTES too: it tells what a file of its shape would have read
// wrong, and changes nothing that is read.
TEST_P(Fixture, ReadsTheFileAsTheDialectDoes)
{
    const FixtureCase &c = GetParam();
    const OpenedWith open(fixture(c.file), c.flags | INI_NOTES);
    // Asserted, since the loop below indexes the notes by the row's count. It comes before the
    // failure branch so that a refused file has its notes checked too.
    ASSERT_EQ(open.notes().size(), c.notes.size()) << testing::PrintToString(open.notes());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
        EXPECT_EQ(open.notes()[i].line, c.notes[i].line);
        EXPECT_EQ(open.notes()[i].reason, c.notes[i].reason);
    }
    if (c.failure) {
        ASSERT_EQ(open.status(), INI_ERROR_SYNTAX);
        EXPECT_EQ(open.error().line, c.failure->line) << open.error().message;
        // The row gives only a fragment, such as "python", so it is searched for within the
        // reason.
        EXPECT_NE(std::string(open.error().reason).find(c.failure->reason), std::string::npos)
            << open.error().reason;
        return;
    }
    // Ends the test on a failed open, before the dump and the lookups use the handle.
    ASSERT_EQ(open.status(), INI_OK) << open.error().message;
    EXPECT_EQ(open.dump(), dumped(c.reading, c.flags));
    // Checks the same reading a second way, by lookups on the handle, which must be told when
    // names match whatever their case.
    expectLookupsAgree(open.handle(), c.reading, (c.flags & INI_IGNORE_CASE) != 0);
}

// GoogleTest requires the generated test names to be unique within the suite, so a new row needs a
// behaviour text of its own.
INSTANTIATE_TEST_SUITE_P(ThirdParty, Fixture, ::testing::ValuesIn(fixtureCases), ByBehaviour());

} // namespace
} // namespace direrizi
