// A ".." after a link, in the path the program is started with and in one
// chosen with Ctrl+O: the model the kernel opens for that path is the one
// shown, and F4 and Ctrl+S write that file, never the one the path names
// once its ".." is dropped as text.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <string>
#include <unistd.h>

namespace {

wxString Base() {
    return testenv::TempDir() + wxS("/start");
}

// models -> store/a, and store/a/link.orvex -> ../real/m.orvex: the kernel
// opens store/real/m.orvex; without the links followed first, the text
// names real/m.orvex, another model.
wxString StartPath() {
    return wxS("models/link.orvex");
}
wxString StartReal() {
    return Base() + wxS("/store/real/m.orvex");
}
wxString StartDecoy() {
    return Base() + wxS("/real/m.orvex");
}

// lx/link -> a/b: lx/link/../m.orvex is lx/a/m.orvex to the kernel.
wxString ChosenPath() {
    return Base() + wxS("/lx/link/../m.orvex");
}
wxString ChosenReal() {
    return Base() + wxS("/lx/a/m.orvex");
}
wxString ChosenDecoy() {
    return Base() + wxS("/lx/m.orvex");
}

// The alternative that tells each copy of the sample apart.
wxString MarkOf(const wxString& path) {
    return wxS("Marked ") + wxFileName(path).GetPath().AfterLast('/') + wxS(" ") +
           wxString::FromUTF8(path == StartDecoy() || path == ChosenDecoy() ? "decoy" : "model");
}

std::string g_startDecoyBytes;
std::string g_chosenDecoyBytes;

// F4 in the tree, a name and Return, then Ctrl+S; answers whether the file
// the kernel opens was written anew.
void AddAndSave(const wxString& name, const wxString& real) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(name));
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(frame); }, "the keyboard in the main window"));
    ASSERT_TRUE(apprun::SaveWithKeys(real));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
}

std::string CountOf(const wxString& path, const wxString& name) {
    const std::string sql = "SELECT count(*) FROM Alternative WHERE Name = '" + std::string(name.utf8_str()) + "'";
    return testfiles::Rows(path, sql.c_str());
}

TEST(FrameLinkPath, TheStartPathOpensAndSavesTheFileTheKernelOpens) {
    ASSERT_NE(nullptr, apprun::Frame());
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(0u, apprun::Boxes().Messages().size());
    EXPECT_NE(nullptr, model->FindAlternative(MarkOf(StartReal())));
    EXPECT_EQ(nullptr, model->FindAlternative(MarkOf(StartDecoy())));

    AddAndSave(wxS("Through the start"), StartReal());
    EXPECT_EQ("1", CountOf(StartReal(), wxS("Through the start")));
    EXPECT_EQ("1", CountOf(StartReal(), MarkOf(StartReal())));
    EXPECT_EQ("ok", testfiles::Rows(StartReal(), "PRAGMA integrity_check"));
    EXPECT_EQ(g_startDecoyBytes, apprun::Bytes(StartDecoy()));
    // Both links stay links.
    struct stat st {};
    EXPECT_EQ(0, lstat(wxString(Base() + wxS("/store/a/link.orvex")).fn_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FrameLinkPath, APathChosenWithCtrlOOpensAndSavesTheFileTheKernelOpens) {
    {
        const auto chooser = apprun::ChooseToOpen(ChosenPath());
        apprun::PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil(
            [] {
                Model* model = apprun::OpenModel();
                return model && apprun::Frame()->GetModelFile().GetUserPath() == ChosenPath() &&
                       model->FindAlternative(MarkOf(ChosenReal()));
            },
            "the chosen model open"));
    }
    Model* model = apprun::OpenModel();
    EXPECT_EQ(nullptr, model->FindAlternative(MarkOf(ChosenDecoy())));
    EXPECT_EQ(0u, apprun::Boxes().Messages().size());

    AddAndSave(wxS("Through the chooser"), ChosenReal());
    EXPECT_EQ("1", CountOf(ChosenReal(), wxS("Through the chooser")));
    EXPECT_EQ("ok", testfiles::Rows(ChosenReal(), "PRAGMA integrity_check"));
    EXPECT_EQ(g_chosenDecoyBytes, apprun::Bytes(ChosenDecoy()));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(StartPath().utf8_str())};
    options.launchFolder = Base();
    options.beforeInit = [] {
        for (const wxChar* folder : {wxS("/store/a"), wxS("/store/real"), wxS("/real"), wxS("/lx/a/b")})
            if (!wxFileName::Mkdir(Base() + folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
                return false;
        for (const wxString& path : {StartReal(), StartDecoy(), ChosenReal(), ChosenDecoy()}) {
            const wxString mark = wxS("UPDATE Alternative SET Name = '") + MarkOf(path) +
                                  wxS("' WHERE ID = (SELECT min(ID) FROM Alternative)");
            if (!apprun::CopySample(path, {mark}))
                return false;
        }
        g_startDecoyBytes = apprun::Bytes(StartDecoy());
        g_chosenDecoyBytes = apprun::Bytes(ChosenDecoy());
        return symlink("store/a", wxString(Base() + wxS("/models")).fn_str()) == 0 &&
               symlink("../real/m.orvex", wxString(Base() + wxS("/store/a/link.orvex")).fn_str()) == 0 &&
               symlink("a/b", wxString(Base() + wxS("/lx/link")).fn_str()) == 0;
    };
    return options;
}
