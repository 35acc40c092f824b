// Orvex itself started under Xvfb: settings below the version key, the
// installation folder as working directory, the main window under its caption
// bar with the splash above, and the layout written back on the way out.
//
// This binary has its own main(): the application under test is Application.
#include "app/Application.h"
#include "app/CaptionBar.h"
#include "app/MainWindowTexts.h"
#include "model/Model.h"
#include "app/MainFrame.h"
#include "dialogs/WinAbout.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "solve/SolverLibrary.h"

#include "GuiTestSupport.h"
#include "HeldTimer.h"
#include "InstallRecord.h"
#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/splitter.h>
#include <wx/textfile.h>
#include <wx/translation.h>

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(Application);

namespace {

wxString g_install;                            // the installation folder the installer recorded
std::unique_ptr<guitest::ModalScript> g_boxes; // every box start-up showed (none expected)
// The splash's time, held from before it is made until the test has looked at it.
std::unique_ptr<guitest::HeldTimer<WinAbout>> g_splashClock;

WinAbout* FindSplash() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<WinAbout*>(w); about && !about->IsBeingDeleted())
            return about;
    return nullptr;
}

TEST(Startup, SettingsSitBelowTheVersionKeyAndTheInstallFolderIsCurrent) {
    Application& app = wxGetApp();
    ASSERT_NE(nullptr, app.GetConfig());
    EXPECT_EQ(wxConfigBase::Get(false), app.GetConfig());
    EXPECT_EQ(wxS("/3.7.0"), app.GetConfig()->GetPath());
    EXPECT_EQ(wxS("Norvane Systems Inc."), app.GetVendorName());
    EXPECT_EQ(wxS("Orvex UVR"), app.GetAppName());
    ASSERT_NE(nullptr, app.GetRegistrySettings());
    EXPECT_EQ(app.GetConfig(), app.GetRegistrySettings()->GetConfig());
    EXPECT_EQ(g_install, app.GetRegistrySettings()->GetInstallPath());
    EXPECT_TRUE(wxFileName::DirName(wxGetCwd()).SameAs(wxFileName::DirName(g_install))) << wxGetCwd().utf8_str();
    EXPECT_NE(nullptr, wxTranslations::Get());
    // VLMLib was loaded from the program's folder before any window.
    EXPECT_NE(nullptr, app.GetSolverLibrary());
    EXPECT_TRUE(SolverLibrary::IsAvailable());
    // Without a help book or a catalogue in the installation folder, start-up stays quiet.
    EXPECT_TRUE(g_boxes->Messages().empty()) << g_boxes->Messages().front().utf8_str();
}

TEST(Startup, MainWindowShowsThePanesUnderTheCaptionBarWithTheSplashAbove) {
    PaneFrame* frame = wxGetApp().GetMainFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(frame, wxGetApp().GetTopWindow());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(wxS("Orvex UVR"), frame->GetTitle());
    EXPECT_EQ(PaneFrame::ID_FRAME, frame->GetId());
    EXPECT_EQ(wxS("frame"), frame->GetName());

    auto* main = dynamic_cast<MainFrame*>(frame);
    ASSERT_NE(nullptr, main);
    CaptionBar* caption = main->GetCaptionBar();
    ASSERT_NE(nullptr, caption);
    // Nothing was named on the command line: a new, empty model is open.
    ASSERT_NE(nullptr, main->GetModel());
    EXPECT_FALSE(main->GetModel()->GetName().empty());
    EXPECT_EQ(main->GetModel()->GetName(), caption->GetLeftText());
    // The bar spans the frame above the panes.
    wxSplitterWindow* panes = frame->GetHorizontalSplitter();
    EXPECT_EQ(frame->GetClientSize().GetWidth(), caption->GetSize().GetWidth());
    EXPECT_LE(caption->GetRect().GetBottom(), panes->GetRect().GetTop());
    EXPECT_TRUE(frame->IsNavigationPaneShown());
    EXPECT_TRUE(frame->IsContentPaneShown());
    EXPECT_TRUE(frame->IsStatusBarShown());
    // The layout of the earlier run is back.
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(wxSize(1100, 800), frame->GetClientSize());
    EXPECT_EQ(220, frame->GetVerticalSplitter()->GetSashPosition());
    EXPECT_TRUE(frame->IsOutputPaneShown());
    EXPECT_EQ(120, panes->GetSize().GetHeight() - panes->GetSashPosition());

    WinAbout* splash = FindSplash();
    ASSERT_NE(nullptr, splash) << "the splash closed before the test looked";
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(frame, splash->GetParent());
    // Its two seconds may be spent by the time the pictures are taken, each
    // of which pumps events: the splash stays until it has been looked at.
    const testseam::Restore runOut([] { g_splashClock->RunOut(); });
    guitest::Settle();
    // The window as the user sees it, with the splash above it. Each window is
    // read from its own pixels (a screen read goes stale on GTK 3), then the
    // splash is pasted where it stands over the frame.
    wxImage picture = capture::ClientImage(frame);
    ASSERT_TRUE(picture.IsOk());
    ASSERT_EQ(splash, FindSplash()) << "the splash closed while the test looked";
    const wxImage splashPicture = capture::ClientImage(splash);
    ASSERT_TRUE(splashPicture.IsOk());
    const wxPoint offset = splash->ClientToScreen(wxPoint(0, 0)) - frame->ClientToScreen(wxPoint(0, 0));
    picture.Paste(splashPicture, offset.x, offset.y);
    EXPECT_FALSE(capture::SavePng(splashPicture, wxS("orvex_splash")).empty());
    EXPECT_FALSE(capture::SavePng(picture, wxS("orvex_main_window")).empty());
}

TEST(Startup, SplashClosesItself) {
    g_splashClock->RunOut();
    ASSERT_TRUE(guitest::PumpUntil([] { return FindSplash() == nullptr; }));
    EXPECT_NE(nullptr, wxGetApp().GetMainFrame());
}

TEST(Startup, ClosingTheMainWindowWritesItsLayoutBack) {
    g_splashClock->RunOut();
    PaneFrame* frame = wxGetApp().GetMainFrame();
    ASSERT_NE(nullptr, frame);
    const wxSize client = frame->GetClientSize();
    frame->Close();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !wxTopLevelWindows.Find(frame); }));
    wxConfigBase* store = wxConfigBase::Get(false);
    ASSERT_NE(nullptr, store);
    namespace K = ProductSettingsKeys;
    EXPECT_EQ(0, store->ReadLong(K::UiMaximizedValue, -1));
    EXPECT_EQ(client.GetWidth(), store->ReadLong(K::UiWidthValue, -1));
    EXPECT_EQ(client.GetHeight(), store->ReadLong(K::UiHeightValue, -1));
    EXPECT_EQ(220, store->ReadLong(K::UiVertSplitterValue, -1));
    EXPECT_EQ(1, store->ReadLong(K::UiOutputPaneVisValue, -1));
    EXPECT_EQ(1, store->ReadLong(K::UiNavPaneVisValue, -1));
    // The library outlives the main window: only the application unloads it.
    EXPECT_TRUE(SolverLibrary::IsAvailable());
}

bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// A layout kept from an earlier run: a large normal window with the output pane.
bool RecordEarlierLayout() {
    const wxString path = ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxTextFile file;
    if (!file.Create(path))
        return false;
    for (const wchar_t* line : {L"[3.7.0/Settings/UI Settings]", L"maximized=0", L"left=0", L"top=0", L"width=1100",
                                L"height=800", L"vertsplitterloc=220", L"horzsplitterloc=-120", L"outputpanevis=1"})
        file.AddLine(line);
    return file.Write();
}

// After shutdown: VLMLib is unloaded, nothing of it is left to call, and
// the module is gone from the process.
bool SolverLibraryUnloaded() {
    const VLMEntryPoints& e = SolverLibrary::GetEntryPoints();
    const bool tableEmpty = !e.setDBManager && !e.setDataSource && !e.createSolver && !e.releaseSolver && !e.wgCreate &&
                            !e.wgRelease && !e.wgInitialize && !e.wgGenerateWeights;
    void* still = dlopen(SolverLibrary::GetDefaultPath().utf8_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still)
        dlclose(still);
    if (SolverLibrary::IsAvailable() || !tableEmpty || still) {
        fprintf(stderr, "VLMLib is still loaded after shutdown\n");
        return false;
    }
    return true;
}

// After shutdown: the store was detached and its file holds the layout.
bool LayoutSurvivedShutdown() {
    if (wxConfigBase::Get(false)) {
        fprintf(stderr, "the configuration store is still attached after shutdown\n");
        return false;
    }
    wxString text;
    wxFFile file(ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName));
    if (!file.IsOpened() || !file.ReadAll(&text) || !text.Contains(wxS("[3.7.0/Settings/UI")) ||
        !text.Contains(wxS("vertsplitterloc=220"))) {
        fprintf(stderr, "the settings file lacks the window layout:\n%s\n", (const char*)text.utf8_str());
        return false;
    }
    return true;
}

} // namespace

namespace {

// Starts Orvex, runs the tests against it, shuts it down; answers the exit code.
int RunOrvex(int argc, char** argv) {
    if (!apptest::RecordInstallFolder(&g_install) || !RecordEarlierLayout()) {
        fprintf(stderr, "could not record the installation folder and the earlier layout\n");
        return 1;
    }
    // A switch nobody declared: the command line is rejected and start-up goes on.
    std::vector<char*> args(argv, argv + argc);
    char unknown[] = "--no-such-switch";
    args.push_back(unknown);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    if (!wxEntryStart(count, args.data())) { // constructs the Application
        fprintf(stderr, "wxWidgets could not start (is there a display?)\n");
        return 1;
    }
    testenv::InstallAssertHandler();
    g_boxes = std::make_unique<guitest::ModalScript>();
    g_splashClock = std::make_unique<guitest::HeldTimer<WinAbout>>();
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxTheApp->OnExit();
    } else {
        fprintf(stderr, "start-up was refused\n");
    }
    g_splashClock.reset();
    g_boxes.reset();
    wxEntryCleanup(); // destroys the Application
    if (result == 0 && (!LayoutSurvivedShutdown() || !SolverLibraryUnloaded()))
        result = 1;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (OnlyListing(argc, argv))
        return RUN_ALL_TESTS();
    testenv::Isolate();
    const int result = RunOrvex(argc, argv);
    testenv::Cleanup();
    return result;
}
