// What another user of a shared temporary folder may put where the start
// reads the name file of a copy a killed run left: a pipe nobody writes to,
// a link, a file too big for a name, a file of their own. The start reads
// none of them, comes up with its window and names every copy, and leaves
// what was planted as it was.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

enum class Planted { Pipe, Link, Huge, OtherOwner, Plain };

struct NameFileCase {
    Planted planted;
    const char* what;
    const wchar_t* tail;      // the copy's random part
    const wchar_t* shownName; // the model's name the notice gives it
};

const NameFileCase kCases[] = {
    {Planted::Pipe, "a pipe", L"Pipe01", L"New Model"},
    {Planted::Link, "a link to a file of the user's", L"Link01", L"New Model"},
    {Planted::Huge, "a file of 100 MiB", L"Huge01", L"New Model"},
    {Planted::OtherOwner, "another user's file", L"Other1", L"New Model"},
    {Planted::Plain, "the name file a run writes", L"Plain1", L"Kitchen Plans"},
};

std::vector<wxString> g_copies; // the left copies, as kCases

long EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

wxString NameFileOf(const wxString& copy) {
    const wxFileName name(copy);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + wxS(".model");
}

wxString LinkTarget() {
    return testenv::Root() + wxS("/users-own-notes.txt");
}

bool CanChown() {
    return geteuid() == 0;
}

bool Plant(const NameFileCase& c, const wxString& copy) {
    const wxString side = NameFileOf(copy);
    switch (c.planted) {
        case Planted::Pipe:
            return mkfifo(side.fn_str(), 0666) == 0;
        case Planted::Link:
            return wxFFile(LinkTarget(), wxS("w")).Write(wxS("/home/someone/Secret Plans.orvex")) &&
                   symlink(LinkTarget().fn_str(), side.fn_str()) == 0;
        case Planted::Huge: {
            // Sparse: all of it would be read as a name.
            wxFFile file(side, wxS("w"));
            return file.Write(wxS("/home/someone/Huge Plans.orvex")) && truncate(side.fn_str(), 100L << 20) == 0;
        }
        case Planted::OtherOwner:
            return wxFFile(side, wxS("w")).Write(wxS("/home/other/Planted Plans.orvex")) &&
                   (!CanChown() || chown(side.fn_str(), 4321, 4321) == 0);
        case Planted::Plain:
            return wxFFile(side, wxS("w")).Write(wxS("/home/someone/Kitchen Plans.orvex"));
    }
    return false;
}

bool PlantLeftCopies() {
    for (const NameFileCase& c : kCases) {
        const wxString copy = wxFileName::GetTempDir() + wxString::Format(wxS("/~OVX%ld-"), EndedProcess()) + c.tail;
        apprun::BuildModel(copy, [](Model&) {});
        if (!wxFileName::FileExists(copy) || !Plant(c, copy))
            return false;
        g_copies.push_back(copy);
    }
    return true;
}

TEST(FrameStartNameFiles, TheStartReadsNoPlantedNameFileAndNamesEveryCopy) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->GetModel());
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::KeptWorkNotice() != nullptr; }, "the kept copies' notice"));
    wxString message = apprun::KeptWorkNotice()->GetMessageText()->GetLabel();
    // Wrapped for the notice's width: a path's words may be cut anywhere.
    wxString unwrapped = message;
    unwrapped.Replace(wxS("\n"), wxString());
    const wxString output = frame->GetOutputText()->GetValue();
    for (size_t i = 0; i < g_copies.size(); ++i) {
        const NameFileCase& c = kCases[i];
        SCOPED_TRACE(c.what);
        if (c.planted == Planted::OtherOwner && !CanChown())
            continue;
        EXPECT_NE(wxNOT_FOUND, unwrapped.Find(wxFileName(g_copies[i]).GetFullName())) << message;
        const wxString line = wxString::Format(wxS("model '%s' ("), c.shownName);
        const int at = output.Find(g_copies[i]);
        ASSERT_NE(wxNOT_FOUND, at) << output;
        // The line that names this copy gives its model's name.
        const wxString before = output.Left(static_cast<size_t>(at));
        const wxString lineStart = before.AfterLast('\n');
        EXPECT_NE(wxNOT_FOUND, lineStart.Find(line)) << lineStart;
        // Left as it was planted.
        struct stat st {};
        EXPECT_EQ(0, lstat(NameFileOf(g_copies[i]).fn_str(), &st));
        EXPECT_TRUE(wxFileName::FileExists(g_copies[i]));
    }
    // Nothing read through the link or from another user's file.
    for (const wxChar* planted : {wxS("Secret Plans"), wxS("Planted Plans"), wxS("Huge Plans")}) {
        EXPECT_EQ(wxNOT_FOUND, message.Find(planted)) << message;
        EXPECT_EQ(wxNOT_FOUND, output.Find(planted)) << output;
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        return PlantLeftCopies();
    };
    return options;
}
