// A copy of the sample cut short by one byte, as a failed download or a
// full disk leaves it: refused as damaged at a start with the file and at
// File > Open, before anything is copied, and left byte for byte as it was.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "model/Model.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

wxString CutPath() {
    return testenv::TempDir() + wxS("/House cut.orvex");
}
wxString SoundPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

std::string g_cutBytes;                // what the cut file held before the start
std::vector<wxString> g_copiesAtStart; // the working copies before the start

wxString Refusal() {
    return wxS("The model file '") + CutPath() +
           wxS("' is damaged and cannot be opened.  The file is shorter than its header records.");
}

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

using apprun::ChooseToOpen;
using apprun::PressCtrl;

TEST(FrameCutFile, AStartWithTheCutFileNamesItDamagedAndLeavesItAsItWas) {
    ASSERT_NE(nullptr, apprun::Frame());
    ASSERT_EQ(1u, apprun::Boxes().Messages().size());
    EXPECT_EQ(Refusal(), apprun::Boxes().Messages()[0]);
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    // Nothing bound to it that a Save could write over, nothing copied.
    EXPECT_NE(CutPath(), UserPath());
    EXPECT_EQ(g_copiesAtStart, apprun::WorkingCopies());
    EXPECT_EQ(g_cutBytes, apprun::Bytes(CutPath()));
}

TEST(FrameCutFile, FileOpenRefusesItAndTheOpenModelStays) {
    {
        const auto chooser = ChooseToOpen(SoundPath());
        PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil([] { return UserPath() == SoundPath(); }, "the sound sample open"));
    }
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    const std::vector<wxString> copies = apprun::WorkingCopies();
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    {
        const auto chooser = ChooseToOpen(CutPath());
        PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > seen; }, "the answer"));
    }
    // One box, the refusal: the open model was not even asked about.
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(Refusal(), apprun::Boxes().Messages().back());
    EXPECT_EQ(model, apprun::OpenModel());
    EXPECT_EQ(SoundPath(), UserPath());
    EXPECT_EQ(copies, apprun::WorkingCopies());
    EXPECT_EQ(g_cutBytes, apprun::Bytes(CutPath()));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(CutPath().utf8_str())};
    options.beforeInit = [] {
        if (!apprun::CopySample(SoundPath()))
            return false;
        g_cutBytes = testfiles::ReadBytes(SoundPath());
        if (g_cutBytes.empty())
            return false;
        g_cutBytes.pop_back();
        testfiles::WriteBytes(CutPath(), g_cutBytes);
        g_copiesAtStart = apprun::WorkingCopies();
        // The start's open answers before the tests run.
        apprun::Boxes().Then(wxID_OK);
        return testfiles::ReadBytes(CutPath()) == g_cutBytes;
    };
    return options;
}
