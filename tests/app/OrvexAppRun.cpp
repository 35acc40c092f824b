/*
 * Starts the application in-process for one scenario binary and runs the Google Test cases against
 * it. main isolates the test environment, then Run writes a fixed window layout into the user
 * settings file, exports the scenario's environment, builds a command line, starts wxWidgets, runs
 * the scenario's fixture hook and the application's OnInit, runs the tests and shuts the program
 * down. The helpers share two file-level globals, the recorded installation folder and the
 * box-answering script. Frame() returns null once the main window is gone or being deleted, and
 * OpenModel and several helpers check it.
 */
#include "OrvexAppRun.h"

#include "app/Application.h"
#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinAbout.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"

#include "InstallRecord.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stattext.h>
#include <wx/textfile.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wxsqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

// Registers Application as the wx application class without defining main, because main below
// drives wxEntryStart and the shutdown itself.
wxIMPLEMENT_APP_NO_MAIN(Application);

namespace apprun {
namespace {

// Filled once by RecordInstallAndLayout and handed out by InstallFolder.
wxString g_install;
// Lives only between wxEntryStart and wxEntryCleanup; Boxes() dereferences it, so it must not be
// called outside that span.
std::unique_ptr<guitest::ModalScript> g_boxes;

// Fails at once if the installation folder cannot be recorded. Otherwise it rewrites the settings
// file from nothing, opening and clearing an existing file or creating a missing one, so every run
// starts from the same geometry.
bool RecordInstallAndLayout(const Options& options) {
    if (!apptest::RecordInstallFolder(&g_install))
        return false;
    // A fixed, normal window, so that pictures have one size.
    const wxString user = ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    // Creates every missing parent folder first, or the file could not be created on a first run.
    wxFileName::Mkdir(wxFileName(user).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxTextFile layout(user);
    if (!(layout.Exists() ? layout.Open() : layout.Create()))
        return false;
    layout.Clear();
    // The section matches the "/3.7.0/" path at which the settings store is attached.
    for (const wchar_t* line : {L"[3.7.0/Settings/UI Settings]", L"maximized=0", L"left=0", L"top=0", L"width=1000",
                                L"height=700", L"vertsplitterloc=260", L"horzsplitterloc=-150"})
        layout.AddLine(line);
    layout.AddLine(options.outputPaneShown ? wxS("outputpanevis=1") : wxS("outputpanevis=0"));
    return layout.Write();
}

int Run(char** argv) {
    const Options options = ScenarioOptions();
    if (!RecordInstallAndLayout(options)) {
        fprintf(stderr, "could not record the installation folder\n");
        return 1;
    }
    // The third argument 1 overwrites any value the process already had.
    for (const auto& [name, value] : options.environment)
        setenv(name.c_str(), value.c_str(), 1);
    // texts owns the strings and args points into them, so texts must not change size once the
    // pointers are taken and must outlive args.
    std::vector<std::string> texts{argv[0]};
    texts.insert(texts.end(), options.args.begin(), options.args.end());
    std::vector<char*> args;
    for (std::string& text : texts)
        args.push_back(&text[0]);
    // The count excludes the trailing null entry that argv needs: the program name plus one path
    // gives a count of 2 and three entries.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // Made the working folder before wx starts, so relative arguments resolve from it.
    if (!options.launchFolder.empty()) {
        wxFileName::Mkdir(options.launchFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxSetWorkingDirectory(options.launchFolder);
    }
    testenv::UseTheProgramsLogLevel();
    if (!wxEntryStart(count, args.data())) {
        fprintf(stderr, "wxWidgets could not start (is there a display?)\n");
        return 1;
    }
    testenv::InstallAssertHandler();
    // Created after wx starts and before OnInit, so boxes shown during start-up are already
    // answered.
    g_boxes = std::make_unique<guitest::ModalScript>();
    int result = 1;
    // A failing fixture hook skips OnInit entirely and the result stays 1.
    if (options.beforeInit && !options.beforeInit()) {
        fprintf(stderr, "the scenario's fixtures could not be built\n");
    } else if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        // Whatever the tests left open goes without questions.
        if (MainFrame* frame = Frame())
            frame->Close(true);
        guitest::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); });
        wxTheApp->ProcessPendingEvents();
        wxTheApp->OnExit();
    } else {
        fprintf(stderr, "start-up was refused\n");
    }
    // The script goes before wxEntryCleanup, while the toolkit it works with still exists.
    g_boxes.reset();
    wxEntryCleanup();
    return result;
}

// With gtest's listing flag main only prints the test names, without isolating anything or
// starting the application, so listing needs no display.
bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

// Null when there is no application, no main frame, a frame no longer among the top-level windows,
// or one being deleted.
MainFrame* Frame() {
    if (!wxTheApp)
        return nullptr;
    MainFrame* frame = wxGetApp().GetMainFrame();
    return frame && wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted() ? frame : nullptr;
}

Model* OpenModel() {
    return Frame() ? Frame()->GetModel() : nullptr;
}

// The point is at most 20 pixels into the label: a 100-pixel label is clicked 20 pixels in, a
// 30-pixel one 15 pixels in. A failed rectangle lookup is reported with the label, but a point is
// still returned.
wxPoint NodePoint(const wxTreeItemId& node) {
    KZTreeCtrl* tree = Frame()->GetTree();
    wxRect rect;
    EXPECT_TRUE(tree->GetBoundingRect(node, rect, true)) << tree->GetItemText(node);
    return tree->ClientToScreen(wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2));
}

void SelectNodeInTree(const wxTreeItemId& node) {
    ASSERT_TRUE(node.IsOk());
    KZTreeCtrl* tree = Frame()->GetTree();
    const wxString label = tree->GetItemText(node);
    if (tree->GetSelection() == node && guitest::FocusWithin(tree))
        return;
    // Scrolls the node into view and lets layout settle so its rectangle is valid before the
    // pointer moves there.
    tree->EnsureVisible(node);
    guitest::Settle();
    wxUIActionSimulator pointer;
    pointer.MouseMove(NodePoint(node));
    guitest::Settle();
    pointer.MouseClick();
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetSelection() == node && guitest::FocusWithin(tree); },
                                   "the node selected in the tree"))
        << label;
}

guitest::ModalScript& Boxes() {
    return *g_boxes;
}

wxString InstallFolder() {
    return g_install;
}

// True when some handler in the frame's chain processed the command.
bool Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(Frame());
    return Frame()->GetEventHandler()->ProcessEvent(event);
}

// Counts as enabled only when a handler set the state explicitly and enabled it, so a command
// nobody handles reads as disabled.
bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(Frame());
    Frame()->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
}

// The old file is removed so Open creates a new one; if Open fails the assertion returns early and
// the builder never runs. The root criterion is loaded before the builder sees the model.
void BuildModel(const wxString& path, const std::function<void(Model&)>& builder) {
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
    Model model;
    ASSERT_EQ(0, model.Open(path)) << path;
    if (model.GetRootCriterion())
        model.LoadCriterion(model.GetRootCriterion());
    builder(model);
    model.Close();
}

// 120000 milliseconds is the two-minute limit; the timer is stopped afterwards so it cannot fire
// into a later test.
int RunUntilTheProgramEnds() {
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        ADD_FAILURE() << "the program did not end";
        wxTheApp->ExitMainLoop();
    });
    safety.StartOnce(120000);
    const int status = wxTheApp->MainLoop();
    safety.Stop();
    return status;
}

// Notices are told apart by the text of their title label.
WinToast* KeptWorkNotice() {
    for (wxWindow* window : WinToast::GetOpenNotices())
        if (auto* notice = dynamic_cast<WinToast*>(window);
            notice && notice->GetTitleText() && notice->GetTitleText()->GetLabel() == wxS("Unsaved work kept"))
            return notice;
    return nullptr;
}

WinAbout* Splash() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<WinAbout*>(w); about && !about->IsBeingDeleted())
            return about;
    return nullptr;
}

// Only direct children whose node data is of criterion kind count; an invalid node gives 0.
int CriteriaShownBelow(KZTreeCtrl* tree, const wxTreeItemId& node) {
    int shown = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = node.IsOk() ? tree->GetFirstChild(node, cookie) : wxTreeItemId(); child.IsOk();
         child = tree->GetNextChild(node, cookie)) {
        const TreeNodeData* data = tree->GetNodeData(child);
        shown += data && data->GetKind() == ItemKindCriterion ? 1 : 0;
    }
    return shown;
}

std::vector<wxString> WorkingCopies() {
    wxArrayString files;
    // wxDIR_DIRS makes the search descend into subfolders of the temporary folder as well.
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &files, wxS("~OVX*"), wxDIR_FILES | wxDIR_DIRS);
    return std::vector<wxString>(files.begin(), files.end());
}

// Depth-first, parent before children, first match wins. With load, each visited criterion is
// loaded before its name and children are read, so children not yet loaded are still reached.
Criterion* FindCriterion(Model* model, const wxString& name, bool load) {
    std::function<Criterion*(Criterion*)> walk = [&](Criterion* c) -> Criterion* {
        if (!c)
            return nullptr;
        if (load)
            model->LoadCriterion(c);
        if (c->GetName() == name)
            return c;
        for (size_t i = 0; i < c->GetChildCount(); ++i)
            if (Criterion* hit = walk(c->GetChild(i)))
                return hit;
        return nullptr;
    };
    return model ? walk(model->GetRootCriterion()) : nullptr;
}

// Empty both for a missing file and an empty one.
std::string Bytes(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    std::string bytes;
    if (file.IsOpened()) {
        bytes.resize(static_cast<size_t>(file.Length()));
        file.Read(&bytes[0], bytes.size());
    }
    return bytes;
}

// Each statement must change exactly one row. Putting changed second in the && keeps every
// statement running after one fails. With no statements the result is true once the copy succeeds.
bool CopySample(const wxString& path, const std::vector<wxString>& statements) {
    const wxString sample = wxFileName(wxS(ORVEX_HELP_BOOK)).GetPath() + wxS("/HousePurchase.orvex");
    if (!wxCopyFile(sample, path))
        return false;
    wxSQLite3Database db;
    db.Open(path);
    bool changed = true;
    for (const wxString& statement : statements)
        changed = db.ExecuteUpdate(statement) == 1 && changed;
    db.Close();
    return changed;
}

// path is captured by value because the hook runs later, inside Run, after this call has returned.
Options StartOnSampleCopy(const wxString& path) {
    Options options;
    options.args = {std::string(path.utf8_str())};
    options.beforeInit = [path] {
        return CopySample(path);
    };
    return options;
}

namespace {
// A failed stat gives inode 0, so a file that did not exist before also counts as written anew
// once it appears.
ino_t InodeOf(const wxString& path) {
    struct stat info {};
    return ::stat(path.fn_str(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

// Returns false at once without a model, a tree or the keyboard in the tree.
bool NewAlternativeWithKeys(const wxString& name) {
    Model* model = OpenModel();
    KZTreeCtrl* tree = Frame() ? Frame()->GetTree() : nullptr;
    if (!model || !tree || !guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"))
        return false;
    const size_t before = model->GetAlternativeCount();
    wxUIActionSimulator keys;
    keys.Char(WXK_F4);
    if (!guitest::PumpUntil(
            [&] {
                return model->GetAlternativeCount() == before + 1 && tree->GetEditControl() &&
                       wxWindow::FindFocus() == tree->GetEditControl();
            },
            "F4's new alternative in the name editor"))
        return false;
    keys.Text(name.utf8_str());
    keys.Char(WXK_RETURN);
    if (guitest::PumpUntil([&] { return !tree->GetEditControl() && model->FindAlternative(name); },
                           "the new alternative named"))
        return true;
    // Where the typed name went, when it did not arrive whole.
    wxWindow* focus = wxWindow::FindFocus();
    // Reports the editor's text or its absence, the focused window's class and every alternative
    // name, to show where the typed name went.
    ADD_FAILURE() << "the name editor " << (tree->GetEditControl() ? "holds '" : "is closed")
                  << (tree->GetEditControl() ? tree->GetEditControl()->GetValue().utf8_string() + "'" : std::string())
                  << ", the keyboard is in " << (focus ? focus->GetClassInfo()->GetClassName() : wxS("no window"))
                  << ", the model holds " << model->GetAlternativeCount() << " alternatives:" << [model] {
                         std::string names;
                         for (size_t i = 0; i < model->GetAlternativeCount(); ++i)
                             names += " '" + model->GetAlternative(i)->GetName().utf8_string() + "'";
                         return names;
                     }();
    return false;
}

bool SaveWithKeys(const wxString& path) {
    const ino_t before = InodeOf(path);
    wxUIActionSimulator keys;
    keys.Char('s', wxMOD_CONTROL);
    const bool saved = guitest::PumpUntil([&] { return InodeOf(path) != before; }, "the model saved");
    guitest::Settle();
    return saved;
}

// If focus never reaches the main window, the assertion returns before any key is pressed.
void PressCtrl(int key) {
    MainFrame* frame = apprun::Frame();
    ASSERT_TRUE(
        guitest::PumpUntil([frame] { return guitest::FocusWithin(frame); }, "the keyboard focus in the main window"));
    wxUIActionSimulator keys;
    keys.Char(key, wxMOD_CONTROL);
}

// The chooser answers with chosen and true, without showing a dialog, for as long as the returned
// Restore is kept.
testseam::Restore ChooseToOpen(const wxString& chosen) {
    return testseam::Swap(SetOpenModelFileChooser,
                          [chosen](wxWindow*, wxString& path, const wxString&, const wxString&) {
                              path = chosen;
                              return true;
                          });
}

} // namespace apprun

// InitGoogleTest removes the gtest flags from argv before anything else reads it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (apprun::OnlyListing(argc, argv))
        return RUN_ALL_TESTS();
    testenv::Isolate();
    const int result = apprun::Run(argv);
    testenv::Cleanup();
    return result;
}
