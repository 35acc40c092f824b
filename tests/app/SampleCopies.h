// Copies of the sample model in a folder of the test's own, opened by the
// main window in place of whatever model it had open.
#pragma once

#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/ModelFile.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

inline wxString ModelsFolder() {
    return testenv::TempDir() + wxS("/models");
}

/// Copies the sample to name in ModelsFolder() and opens it there with
/// Ctrl+O, the file chosen in its dialog, the unsaved changes of the model
/// open before dropped; afterCopy runs between the copy and the open, for
/// what must reach the copy's files. The keyboard is in the main window.
inline bool OpenCopyOfSample(const wxString& name, wxString& path, const std::function<void()>& afterCopy = nullptr) {
    wxFileName::Mkdir(ModelsFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    path = ModelsFolder() + wxS("/") + name;
    if (!apprun::CopySample(path))
        return false;
    if (afterCopy)
        afterCopy();
    if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    MainFrame* frame = apprun::Frame();
    const auto chooser = apprun::ChooseToOpen(path);
    apprun::PressCtrl('o');
    const wxString opened = path;
    return guitest::PumpUntil(
        [frame, opened] {
            return apprun::OpenModel() && frame->GetModelFile().GetUserPath() == opened && !frame->IsBusy();
        },
        "Ctrl+O's model open");
}

/// Exactly one more working copy kept for the next start than keptBefore:
/// the one of the model named modelName, still holding the alternative
/// typed before the fault.
inline void ExpectOneMoreKeptCopyHolding(size_t keptBefore, const wxString& modelName, const std::string& alternative) {
    const std::vector<LeftWorkingCopy> kept = ModelFile::ListKeptCopies(ModelFile::KeptCopiesFolder());
    ASSERT_EQ(keptBefore + 1, kept.size());
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&](const LeftWorkingCopy& copy) { return copy.modelName == modelName; });
    ASSERT_NE(kept.end(), found);
    EXPECT_EQ("1", testfiles::Rows(found->path,
                                   ("SELECT count(*) FROM Alternative WHERE Name = '" + alternative + "'").c_str()));
}
