/*
 * Runs ParseCommandLine over a table of argument lists and compares four fields of each result:
 * the option chosen, the file names left over, the positions of Qt's own arguments and the
 * argument refused. The rows also fix how these meet: parsing stops at the first help, version or
 * unknown argument, while -- and --batch hand on what follows them unread as names.
 */
#include "app/program_options.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* pszName;
    QStringList arguments;
    ProgramOption option;
    QStringList files;
    // Positions in arguments, counted from 0, not the texts themselves. For -platform offscreen
    // a.jpg --style fusion they are 0, 1, 3 and 4: a value counts along with its option, and 2 is
    // the file.
    QList<int> qtArguments = {};
    // The refused argument whole, as it was typed: --check=1, not just --check. It stays empty
    // unless the option is Invalid.
    QString strInvalid = {};
};

const Case kCases[] = {
    {"nothing", {}, ProgramOption::None, {}},
    {"files", {"a.jpg", "b c.png"}, ProgramOption::None, {"a.jpg", "b c.png"}},
    {"long help", {"--help", "a.jpg"}, ProgramOption::Help, {}},
    {"short help", {"-h"}, ProgramOption::Help, {}},
    {"long version", {"--version"}, ProgramOption::Version, {}},
    {"short version", {"-V"}, ProgramOption::Version, {}},
    {"check first", {"--check", "a.jpg", "b.jpg"}, ProgramOption::Check, {"a.jpg", "b.jpg"}},
    {"check after a file", {"a.jpg", "--check", "b.jpg"}, ProgramOption::Check, {"a.jpg", "b.jpg"}},
    {"-- ends the options", {"--", "--help", "-x.jpg", "--"}, ProgramOption::None, {"--help", "-x.jpg", "--"}},
    {"check then --", {"--check", "--", "-n.jpg"}, ProgramOption::Check, {"-n.jpg"}},
    {"a lone dash is a name", {"-"}, ProgramOption::None, {"-"}},
    {"unknown long", {"a.jpg", "--foo"}, ProgramOption::Invalid, {"a.jpg"}, {}, "--foo"},
    {"unknown short", {"-x"}, ProgramOption::Invalid, {}, {}, "-x"},
    {"short options do not combine", {"-hV"}, ProgramOption::Invalid, {}, {}, "-hV"},
    {"no value for our options", {"--check=1"}, ProgramOption::Invalid, {}, {}, "--check=1"},
    {"unknown before help", {"--foo", "--help"}, ProgramOption::Invalid, {}, {}, "--foo"},
    {"help before unknown", {"--help", "--foo"}, ProgramOption::Help, {}},
    {"Qt's options with their values", {"-platform", "offscreen", "a.jpg", "--style", "fusion"}, ProgramOption::None,
     {"a.jpg"}, {0, 1, 3, 4}},
    {"Qt's options inline or alone", {"-style=fusion", "-reverse", "x"}, ProgramOption::None, {"x"}, {0, 1}},
    {"Qt's flag takes no value", {"-reverse=1"}, ProgramOption::Invalid, {}, {}, "-reverse=1"},
    {"Qt's options end at -- too", {"--", "-reverse"}, ProgramOption::None, {"-reverse"}},
    {"batch takes what follows", {"a.jpg", "--batch", "--quality", "70", "--help", "-style", "b"},
     ProgramOption::Batch, {"a.jpg", "--quality", "70", "--help", "-style", "b"}},
};

}  // namespace

TEST(ProgramOptions, ParsesTheCommandLineAsLinuxProgramsDo)
{
    for (const Case& c : kCases) {
        const CommandLine commandLine = ParseCommandLine(c.arguments);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the name
        // tells which row failed.
        EXPECT_EQ(commandLine.option, c.option) << c.pszName;
        EXPECT_EQ(commandLine.files, c.files) << c.pszName;
        EXPECT_EQ(commandLine.qtArguments, c.qtArguments) << c.pszName;
        EXPECT_EQ(commandLine.strInvalid, c.strInvalid) << c.pszName;
    }
}
