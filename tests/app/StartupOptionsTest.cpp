// Which model the command line names, against the folder the program was
// started from.
#include "app/StartupOptions.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <unistd.h>
#include <vector>

namespace {

struct LineCase {
    const char* what;
    // Each argument is wrapped in double quotes and joined with a leading space into one line
    // below, so a name holding a space, such as the launch folder "started here", reaches the
    // parser as a single argument.
    std::vector<wxString> args;
    const wchar_t* expected; // relative to the launch folder; null: nothing named
};

// The launch folder's name holds a space, so the quoting below is exercised by every absolute
// path.
TEST(StartupOptions, TheFirstArgumentCountsWhenItIsAnExistingFile) {
    const wxString launch = testenv::TempDir() + wxS("/started here");
    // A directory with the model's suffix: the "a folder" case expects nothing named, so only
    // files count.
    ASSERT_TRUE(wxFileName::Mkdir(launch + wxS("/folder.orvex"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const wchar_t* name : {L"/a.orvex", L"/b.orvex"})
        ASSERT_TRUE(wxFFile(launch + name, wxS("w")).Write(wxS("x")));
    // lx/link -> a/b: lx/link/../m.orvex is lx/a/m.orvex, and lx/m.orvex,
    // which the text without its ".." names, is not there.
    ASSERT_TRUE(wxFileName::Mkdir(launch + wxS("/lx/a/b"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFFile(launch + wxS("/lx/a/m.orvex"), wxS("w")).Write(wxS("x")));
    // The link is relative to lx, so lx/link resolves to lx/a/b and its ".." lands in lx/a;
    // folding the ".." away in the text would point at the absent lx/m.orvex.
    ASSERT_EQ(0, symlink("a/b", wxString(launch + wxS("/lx/link")).fn_str()));

    // Only the first argument is judged: "a missing file first" names nothing even though a.orvex
    // follows it and exists.
    const LineCase cases[] = {
        {"nothing", {}, nullptr},
        {"a relative name", {wxS("a.orvex")}, L"a.orvex"},
        {"an absolute name", {launch + wxS("/b.orvex")}, L"b.orvex"},
        {"two files: the first", {wxS("a.orvex"), wxS("b.orvex")}, L"a.orvex"},
        {"a missing file", {wxS("missing.orvex")}, nullptr},
        {"a missing file first", {wxS("missing.orvex"), wxS("a.orvex")}, nullptr},
        {"a folder", {wxS("folder.orvex")}, nullptr},
        {"up from a linked folder", {wxS("lx/link/../m.orvex")}, L"lx/link/../m.orvex"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        wxString line;
        for (const wxString& arg : c.args)
            line += wxS(" \"") + arg + wxS("\"");
        wxCmdLineParser parser(line);
        StartupOptions options;
        // The launch folder is set before parsing, so relative names resolve against it rather
        // than the process's working directory.
        options.SetLaunchFolder(launch);
        options.OnInitCmdLine(parser);
        // Passing false keeps the parser from showing usage; 0 is its answer for a line it
        // accepted.
        ASSERT_EQ(0, parser.Parse(false));
        EXPECT_TRUE(options.OnCmdLineParsed(parser));
        if (c.expected) {
            EXPECT_EQ(StartupMode::File, options.GetMode());
            // The expected path is the launch folder, a slash and the case's text, e.g. "a.orvex"
            // gives "<temp>/started here/a.orvex"; the absolute case comes out in the same form.
            EXPECT_EQ(launch + wxS("/") + c.expected, options.GetStartupModelPath());
        } else {
            EXPECT_EQ(StartupMode::None, options.GetMode());
            EXPECT_EQ(wxString(), options.GetStartupModelPath());
        }
    }
}

TEST(StartupOptions, OnlyTheInputFileIsDeclared) {
    // Help and verbose switches are undeclared too, so each of these is as unknown to the parser
    // as the made-up switch.
    for (const char* option : {"--help", "-h", "--verbose", "--no-such-switch"}) {
        wxCmdLineParser parser(wxString::FromUTF8(option));
        StartupOptions options;
        options.OnInitCmdLine(parser);
        EXPECT_GT(parser.Parse(false), 0) << option; // refused: start-up goes on with nothing named
        EXPECT_EQ(StartupMode::None, options.GetMode());
    }
}

// The line is judged before the toolkit starts: help wins only where it
// comes before anything unknown, and "--" ends the options.
TEST(StartupOptions, OptionsAreJudgedBeforeStart) {
    struct VerdictCase {
        const char* what;
        std::vector<wxString> args;
        CommandLineVerdict verdict;
    };
    const VerdictCase cases[] = {
        {"nothing", {}, CommandLineVerdict::Start},
        {"a file", {wxS("a.orvex")}, CommandLineVerdict::Start},
        {"a lone dash is a name", {wxS("-")}, CommandLineVerdict::Start},
        {"a name after --", {wxS("--"), wxS("--help"), wxS("-x.orvex")}, CommandLineVerdict::Start},
        {"--help", {wxS("--help")}, CommandLineVerdict::Usage},
        {"-h after a file", {wxS("a.orvex"), wxS("-h")}, CommandLineVerdict::Usage},
        {"help before an unknown option", {wxS("-h"), wxS("--bogus")}, CommandLineVerdict::Usage},
        {"an unknown long option", {wxS("--bogus")}, CommandLineVerdict::Refused},
        {"a toolkit option", {wxS("--display=:0")}, CommandLineVerdict::Refused},
        {"grouped short options", {wxS("-hv")}, CommandLineVerdict::Refused},
        {"--help with a value", {wxS("--help=all")}, CommandLineVerdict::Refused},
        {"an unknown option before help", {wxS("-v"), wxS("--help")}, CommandLineVerdict::Refused},
        {"--version", {wxS("--version")}, CommandLineVerdict::Version},
        {"--version after a file", {wxS("a.orvex"), wxS("--version")}, CommandLineVerdict::Version},
        {"the first of help and version", {wxS("--version"), wxS("-h")}, CommandLineVerdict::Version},
        {"--version with a value", {wxS("--version=1")}, CommandLineVerdict::Refused},
        {"a version after --", {wxS("--"), wxS("--version")}, CommandLineVerdict::Start},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset so that a Start verdict is shown to clear the text rather than leave it
        // untouched.
        wxString text = wxS("stale");
        // A full program path is passed; the usage checked below starts with only its last part,
        // "Orvex".
        EXPECT_EQ(c.verdict, CheckCommandLine(wxS("/usr/lib/orvex-uvr/Orvex"), c.args, text));
        if (c.verdict == CommandLineVerdict::Start)
            EXPECT_EQ(wxString(), text);
        else
            EXPECT_TRUE(text.EndsWith(wxS("\n"))) << text;
    }

    // Every verdict other than Start fills the text with something ending in a newline; the exact
    // texts are pinned below.
    wxString usage;
    ASSERT_EQ(CommandLineVerdict::Usage, CheckCommandLine(wxS("/usr/lib/orvex-uvr/Orvex"), {wxS("--help")}, usage));
    EXPECT_TRUE(usage.StartsWith(wxS("Usage: Orvex "))) << usage;
    EXPECT_NE(wxNOT_FOUND, usage.Find(wxS("input file"))) << usage;
    EXPECT_NE(wxNOT_FOUND, usage.Find(wxS("--help"))) << usage;

    EXPECT_NE(wxNOT_FOUND, usage.Find(wxS("--version"))) << usage;
    wxString version;
    ASSERT_EQ(CommandLineVerdict::Version, CheckCommandLine(wxS("Orvex"), {wxS("--version")}, version));
    EXPECT_EQ(wxS("Orvex UVR 3.7.0\n"), version);

    // One line of error, then the same usage.
    wxString refusal;
    ASSERT_EQ(CommandLineVerdict::Refused, CheckCommandLine(wxS("Orvex"), {wxS("--bogus")}, refusal));
    // The refusal's first line names the program and the offending option, and everything after it
    // is the same usage text that --help gives.
    EXPECT_EQ(wxS("Orvex: unknown option '--bogus'"), refusal.BeforeFirst('\n'));
    EXPECT_EQ(usage, refusal.AfterFirst('\n'));
}

} // namespace
