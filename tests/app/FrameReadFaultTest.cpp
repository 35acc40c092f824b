// The main window where no read of the working copy goes through for a
// while: a fault that passes within the program's wait costs nothing, and
// only one that outlasts it has the copy kept and the model opened again.
#include "OrvexAppRun.h"
#include "ProgressWatch.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/ModelError.h"
#include "model/ModelFile.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "SampleCopies.h"
#include "TreeKeys.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Its reads open to the faults the test sets.
bool OpenSampleCopy(const wxString& name, wxString& path) {
    return OpenCopyOfSample(name, path, [] { crashvfs::Install(); });
}

wxString UnreadText(const wxString& working) {
    return wxS("Unable to create the new alternative.  The working copy '") + working +
           wxS("', where the model is worked on, could not be read.  ") + wxSysErrorMsgStr(EIO) + wxS(".  ");
}

std::string Utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

const wxChar* const kKeptTail = wxS("The model's other changes are kept.");
const wxChar* const kLostTail =
    wxS("The working copy can no longer be read: the model is opened again from its file, and the working copy, "
        "with the changes not saved, is kept to be offered at the next start.");

wxString WaitText(const wxString& working) {
    return wxS("The working copy '") + working + wxS("' could not be read.  Reading it again...");
}

using Fault = void (*)(long milliseconds, const std::string& pathPart);

// The key (F4 unless said) to the tree with every read of the working copy
// failing for faultMs from just before (SQLite's reads, unless said);
// true once a box has said something. The caller has queued the answers.
bool KeyUnderFault(MainFrame* frame, const wxString& working, long faultMs, size_t& boxes, int key = WXK_F4,
                   long* boxAfterMs = nullptr, Fault fault = crashvfs::FailReadsFor) {
    boxes = apprun::Boxes().Messages().size();
    if (!guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()); }, "the keyboard in the tree"))
        return false;
    wxStopWatch sinceFault;
    fault(faultMs, std::string(wxFileName(working).GetFullName().utf8_str()));
    wxUIActionSimulator keys;
    keys.Char(key);
    const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    if (boxAfterMs)
        *boxAfterMs = sinceFault.Time();
    return said;
}

std::vector<std::string> ModelAlternatives(Model* model) {
    std::vector<std::string> names;
    for (size_t i = 0; i < model->GetAlternativeCount(); ++i)
        names.emplace_back(model->GetAlternative(i)->GetName().utf8_str());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileAlternatives(const wxString& path) {
    std::vector<std::string> names;
    const std::string rows = testfiles::Rows(path, "SELECT Name FROM Alternative");
    size_t start = 0;
    while (start < rows.size()) {
        const size_t end = std::min(rows.find('\n', start), rows.size());
        names.push_back(rows.substr(start, end - start));
        start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Holds(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// No read of the working copy goes through for three seconds, from just
// before F4: the program reads it again under its progress until the disk
// is back, the model stays open on the same copy with the change made
// before, and the next change and Ctrl+S put all of it in the user's file.
// A failing disk fails the program's own look at the copy too, which is no
// sign of another program's write.
struct PassingFault {
    const char* what;
    Fault fault;
    const wxChar* file;
    const wxChar* picture;
};
const PassingFault kPassingFaults[] = {
    {"SQLite's reads fail", crashvfs::FailReadsFor, wxS("Passing.orvex"), wxS("FrameReadFaultWaiting")},
    {"every read of the copy fails", crashvfs::FailEveryReadFor, wxS("Failing disk.orvex"),
     wxS("FrameReadFaultWaitingOnTheDisk")},
};

void ReadFaultThatPassesCostsNothing(const PassingFault& row) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(row.file, path));
    Model* model = apprun::OpenModel();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const size_t keptBefore = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).size();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("FIRST")));

    PicturedProgressWatch watch;
    size_t boxes = 0;
    apprun::Boxes().Then(wxID_OK);
    long boxAfter = 0;
    const bool said = KeyUnderFault(frame, working, 3000, boxes, WXK_F4, &boxAfter, row.fault);
    crashvfs::StopRefusing();
    ASSERT_TRUE(said);
    EXPECT_EQ(Utf8(UnreadText(working) + kKeptTail), Utf8(apprun::Boxes().Messages().back()));
    // Read again until the disk was back, not given up at the first refusal.
    EXPECT_GE(boxAfter, 3000);
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));

    // The same model on the same copy, never opened again from the file
    // (which would make a new copy, and might reuse the model's address).
    ASSERT_EQ(working, frame->GetModelFile().GetWorkingPath());
    ASSERT_EQ(model, apprun::OpenModel());
    EXPECT_TRUE(model->IsModified());
    EXPECT_NE(nullptr, model->FindAlternative(wxS("FIRST")));

    EXPECT_GT(watch.dialogPaints, 0) << "no progress was shown";
    EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
    EXPECT_EQ(Utf8(WaitText(working)), Utf8(watch.message));
    EXPECT_TRUE(watch.pictured);
    if (watch.pictured) {
        EXPECT_FALSE(guitest::SaveImage(watch.picture, row.picture).empty());
    }

    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("LATER")));
    const std::vector<std::string> shown = ModelAlternatives(model);
    ASSERT_TRUE(apprun::SaveWithKeys(path));
    const std::vector<std::string> saved = FileAlternatives(path);
    EXPECT_TRUE(Holds(saved, "FIRST"));
    EXPECT_TRUE(Holds(saved, "LATER"));
    // F4's own alternative as far as it was made: what the window shows.
    EXPECT_EQ(shown, saved);
    EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
    EXPECT_EQ(keptBefore, ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).size());
    EXPECT_EQ(boxes + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameReadFault, AReadFaultThatPassesCostsNothing) {
    for (const PassingFault& row : kPassingFaults) {
        SCOPED_TRACE(row.what);
        ReadFaultThatPassesCostsNothing(row);
        if (HasFatalFailure())
            return;
    }
}

// A ruler's page reads its values as it opens: a fault that passes within
// the wait costs the page, not the change made before, nor the copy, and
// Return opens the page once the disk is back.
TEST(FrameReadFault, AReadFaultThatPassesAsAPageOpensCostsNothing) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Paged.orvex"), path));
    Model* model = apprun::OpenModel();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Before the page")));

    wxString ruler;
    ASSERT_NO_FATAL_FAILURE(EndSelectsTheLastNode(ruler));

    size_t boxes = 0;
    apprun::Boxes().Then(wxID_OK);
    long boxAfter = 0;
    const bool said = KeyUnderFault(frame, working, 1500, boxes, WXK_RETURN, &boxAfter);
    crashvfs::StopRefusing();
    ASSERT_TRUE(said);
    EXPECT_EQ(Utf8(wxS("The working copy '") + working + wxS("', where the model is worked on, could not be read.  ") +
                   wxSysErrorMsgStr(EIO) + wxS(".  ") + kKeptTail),
              Utf8(apprun::Boxes().Messages().back()));
    EXPECT_GE(boxAfter, 1500);
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
    ASSERT_EQ(working, frame->GetModelFile().GetWorkingPath());
    ASSERT_EQ(model, apprun::OpenModel());
    EXPECT_NE(nullptr, model->FindAlternative(wxS("Before the page")));
    EXPECT_TRUE(model->IsModified());

    ASSERT_NO_FATAL_FAILURE(EndAndReturnOpenThePageAgain(ruler));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A drop and a second report of a failure come while the copy is read
// again: neither starts a wait of its own nor a box, nor touches the model
// under the wait; the drop runs once the box is answered, and its question
// about the model still open saves every change.
TEST(FrameReadFault, WhatComesDuringTheWaitWaitsForIt) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Waited.orvex"), path));
    Model* model = apprun::OpenModel();
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const wxString other = ModelsFolder() + wxS("/Dropped.orvex");
    ASSERT_TRUE(apprun::CopySample(other));
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Before the wait")));

    // Acts once the progress has come up, from the loop the wait turns.
    bool acted = false;
    bool dropWaited = false;
    size_t boxesDuring = 0;
    const size_t boxesBefore = apprun::Boxes().Messages().size();
    wxTimer during;
    during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (acted)
            return;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<wxGenericProgressDialog*>(window);
                progress && progress->IsShown() && progress->GetMessage() == WaitText(working)) {
                acted = true;
                frame->OpenDroppedFiles(wxArrayString(1, &other));
                dropWaited = frame->GetPendingDrop() == other && frame->GetModelFile().GetWorkingPath() == working &&
                             apprun::OpenModel() == model;
                model->SetLastError(ModelErrorLoad);
                frame->ReportModelError();
                boxesDuring = apprun::Boxes().Messages().size();
                return;
            }
    });
    during.Start(20);

    size_t boxes = 0;
    // The failure's box, then the drop's question about the model it
    // replaces: Yes saves it.
    apprun::Boxes().Then(wxID_OK).Then(wxID_YES);
    const bool said = KeyUnderFault(frame, working, 1500, boxes);
    during.Stop();
    crashvfs::StopRefusing();
    ASSERT_TRUE(said);
    ASSERT_TRUE(acted) << "the wait showed no progress";
    EXPECT_TRUE(dropWaited);
    EXPECT_EQ(boxesBefore, boxesDuring);
    EXPECT_EQ(Utf8(UnreadText(working) + kKeptTail), Utf8(apprun::Boxes().Messages()[boxes]));

    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetModelFile().GetUserPath() == other && !frame->IsBusy(); },
                                   "the drop run"));
    ASSERT_EQ(boxes + 2, apprun::Boxes().Messages().size());
    EXPECT_EQ("Save changes before closing?", Utf8(apprun::Boxes().Messages()[boxes + 1]));
    EXPECT_TRUE(Holds(FileAlternatives(path), "Before the wait"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// No read of the working copy goes through for longer than the program
// waits: after trying for five seconds it ends as for a disk gone for
// good, with the box, the copy kept with the change made before, and the
// model opened again from its file.
TEST(FrameReadFault, AReadFaultThatOutlastsTheWaitKeepsTheCopy) {
    MainFrame* frame = apprun::Frame();
    wxString path;
    ASSERT_TRUE(OpenSampleCopy(wxS("Outlasting.orvex"), path));
    const wxString working = frame->GetModelFile().GetWorkingPath();
    const size_t keptBefore = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder()).size();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxS("Typed before the fault")));

    PicturedProgressWatch watch;
    size_t boxes = 0;
    apprun::Boxes().Then(wxID_OK);
    const bool said = KeyUnderFault(frame, working, 600000, boxes);
    const long lastFailed = crashvfs::LastFailedReadMilliseconds();
    ASSERT_TRUE(said);
    EXPECT_EQ(Utf8(UnreadText(working) + kLostTail), Utf8(apprun::Boxes().Messages().back()));
    EXPECT_GE(lastFailed, 5000) << "given up before five seconds of trying";
    EXPECT_TRUE(watch.pictured);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return apprun::OpenModel() && frame->GetModelFile().GetWorkingPath() != working && !frame->IsBusy(); },
        "the model open again"));
    crashvfs::StopRefusing();
    EXPECT_EQ(path, frame->GetModelFile().GetUserPath());
    EXPECT_EQ(nullptr, apprun::OpenModel()->FindAlternative(wxS("Typed before the fault")));

    ASSERT_NO_FATAL_FAILURE(ExpectOneMoreKeptCopyHolding(keptBefore, wxS("Outlasting"), "Typed before the fault"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
