// The three-pane frame under Xvfb: first-start layout, the layout kept in
// the settings file, pane toggles, the output pane and the quick-start guide.
#include "PaneFrameTestSupport.h"

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "WindowCapture.h"
#include "app/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

using panetest::PagedFrame;

class PaneFrameTest : public ::testing::Test {
protected:
    void SetUp() override { panetest::FreshStore(); }
    void TearDown() override {
        CloseFrame();
        PaneFrame::SetDocumentLauncher({});
    }

    PagedFrame* OpenFrame() {
        frame = new PagedFrame;
        frame->Show();
        guitest::Settle();
        return frame;
    }
    // Destroying the frame is what writes its layout.
    void CloseFrame() {
        if (!frame)
            return;
        wxWindow* doomed = frame;
        frame = nullptr;
        doomed->Destroy();
        guitest::PumpUntil([&] { return !wxTopLevelWindows.Find(doomed); });
    }
    long Stored(const wchar_t* key, long fallback = -12345) { return wxConfigBase::Get()->ReadLong(key, fallback); }
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    void DragSash(wxSplitterWindow* splitter, int position) {
        splitter->SetSashPosition(position);
        wxSplitterEvent event(wxEVT_SPLITTER_SASH_POS_CHANGED, splitter);
        event.SetSashPosition(position);
        splitter->ProcessWindowEvent(event);
    }

    PagedFrame* frame = nullptr;
};

TEST_F(PaneFrameTest, FirstStartUsesTheDefaultLayout) {
    OpenFrame();
    EXPECT_EQ(150, frame->GetVerticalSashPosition());
    EXPECT_EQ(-150, frame->GetHorizontalSashPosition());
    EXPECT_TRUE(frame->IsNavigationPaneShown());
    EXPECT_TRUE(frame->IsContentPaneShown());
    EXPECT_FALSE(frame->IsOutputPaneShown());
    EXPECT_TRUE(frame->IsStatusBarShown());
    EXPECT_EQ(3, frame->GetStatusBar()->GetFieldsCount());
    EXPECT_EQ(wxS("status_line"), frame->GetStatusBar()->GetName());
    EXPECT_EQ(150, frame->GetVerticalSplitter()->GetSashPosition());
    EXPECT_EQ(2u, frame->GetContentNotebook()->GetPageCount());
    EXPECT_EQ(wxS("Page 2"), frame->GetContentNotebook()->GetPageText(1));

    // Shown for the first time, the output pane is 150 pixels high.
    frame->ShowOutputPane(true);
    guitest::Settle();
    ASSERT_TRUE(frame->IsOutputPaneShown());
    wxSplitterWindow* split = frame->GetHorizontalSplitter();
    EXPECT_EQ(150, split->GetSize().GetHeight() - split->GetSashPosition());
    EXPECT_NEAR(150, frame->GetOutputText()->GetSize().GetHeight(), split->GetSashSize());
    capture::SavePng(capture::ClientImage(frame), wxS("pane_frame_first_start"));

    CloseFrame();
    // A first start asks for a maximised frame; the rest is written back as it was.
    EXPECT_EQ(150, Stored(ProductSettingsKeys::UiVertSplitterValue));
    EXPECT_EQ(-150, Stored(ProductSettingsKeys::UiHorzSplitterValue));
    EXPECT_EQ(1, Stored(ProductSettingsKeys::UiOutputPaneVisValue));
    EXPECT_EQ(1, Stored(ProductSettingsKeys::UiStatusVisValue));
    EXPECT_EQ(0, Stored(ProductSettingsKeys::UiToolbarVisValue)); // this frame has no toolbar
}

TEST_F(PaneFrameTest, LayoutRoundTripsThroughTheSettingsFile) {
    namespace K = ProductSettingsKeys;
    // A normal, non-maximised window to start from.
    wxConfigBase::Get()->Write(K::UiMaximizedValue, 0L);
    OpenFrame();
    frame->Move(60, 40);
    frame->SetClientSize(700, 500);
    frame->ShowOutputPane(true);
    guitest::Settle();
    DragSash(frame->GetVerticalSplitter(), 210);
    DragSash(frame->GetHorizontalSplitter(), 330);
    frame->ShowNavigationPane(false);
    frame->ShowStatusBar(false);
    frame->GetContentNotebook()->SetSelection(1);
    guitest::Settle();
    const wxPoint position = frame->GetPosition();
    const wxSize client = frame->GetClientSize();
    // The sash follows the window as the status bar goes; what it ends at is kept.
    const int horizontal = frame->GetHorizontalSashPosition();
    EXPECT_EQ(horizontal, frame->GetHorizontalSplitter()->GetSashPosition());
    CloseFrame();

    // The values are in the file, below the version key.
    panetest::DetachStore();
    wxString text;
    ASSERT_TRUE(wxFFile(panetest::StoreFile()).ReadAll(&text));
    EXPECT_NE(wxNOT_FOUND, text.Find(wxS("[3.7.0/Settings/UI"))) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find(wxS("vertsplitterloc=210"))) << text;
    panetest::AttachStore();

    EXPECT_EQ(0, Stored(K::UiMaximizedValue));
    EXPECT_EQ(position.x, Stored(K::UiLeftValue));
    EXPECT_EQ(position.y, Stored(K::UiTopValue));
    EXPECT_EQ(client.x, Stored(K::UiWidthValue));
    EXPECT_EQ(client.y, Stored(K::UiHeightValue));
    EXPECT_EQ(1, Stored(K::UiSelContentTabValue));

    // The next start comes up the same.
    OpenFrame();
    EXPECT_EQ(position, frame->GetPosition());
    EXPECT_EQ(client, frame->GetClientSize());
    EXPECT_EQ(210, frame->GetVerticalSashPosition());
    EXPECT_EQ(horizontal, frame->GetHorizontalSashPosition());
    EXPECT_FALSE(frame->IsNavigationPaneShown());
    EXPECT_TRUE(frame->IsContentPaneShown());
    EXPECT_TRUE(frame->IsOutputPaneShown());
    EXPECT_EQ(horizontal, frame->GetHorizontalSplitter()->GetSashPosition());
    EXPECT_FALSE(frame->IsStatusBarShown());
    EXPECT_EQ(1, frame->GetContentNotebook()->GetSelection());

    // Shown again, the navigation pane comes back at its stored width.
    Command(CommandIds::ViewNavigationPane);
    guitest::Settle();
    EXPECT_TRUE(frame->IsNavigationPaneShown());
    EXPECT_EQ(210, frame->GetVerticalSplitter()->GetSashPosition());
}

TEST_F(PaneFrameTest, OutputPaneHiddenStaysHiddenAndKeepsItsHeight) {
    OpenFrame();
    frame->ShowOutputPane(true);
    guitest::Settle();
    DragSash(frame->GetHorizontalSplitter(), frame->GetHorizontalSplitter()->GetSize().GetHeight() - 120);
    const int stored = frame->GetHorizontalSashPosition();
    frame->ShowOutputPane(false);
    CloseFrame();

    OpenFrame();
    EXPECT_FALSE(frame->IsOutputPaneShown());
    EXPECT_FALSE(frame->GetHorizontalSplitter()->IsSplit());
    Command(CommandIds::ViewOutputPane);
    guitest::Settle();
    EXPECT_TRUE(frame->IsOutputPaneShown());
    EXPECT_EQ(stored, frame->GetHorizontalSplitter()->GetSashPosition());
}

TEST_F(PaneFrameTest, ShowingTheShownOutputPaneSplitsOnlyOnce) {
    OpenFrame();
    // Any toolkit complaint about splitting twice fails the test.
    frame->ShowOutputPane(true);
    frame->ShowOutputPane(true);
    EXPECT_TRUE(frame->GetHorizontalSplitter()->IsSplit());
    EXPECT_TRUE(frame->IsOutputPaneShown());
    frame->ShowOutputPane(false);
    frame->ShowOutputPane(false);
    EXPECT_FALSE(frame->GetHorizontalSplitter()->IsSplit());
    EXPECT_FALSE(frame->IsOutputPaneShown());
}

TEST_F(PaneFrameTest, NavigationAndContentPanesAreNeverBothHidden) {
    OpenFrame();
    struct Case {
        int hide;  // the command that hides one pane
        int other; // the toggle that must then be unusable
    };
    const Case cases[] = {
        {CommandIds::ViewContentPane, CommandIds::ViewNavigationPane},
        {CommandIds::ViewNavigationPane, CommandIds::ViewContentPane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        EXPECT_TRUE(Enabled(c.other));
        Command(c.hide);
        guitest::Settle();
        EXPECT_FALSE(Enabled(c.other));
        // Even asked directly, the remaining pane stays.
        if (c.other == CommandIds::ViewNavigationPane)
            frame->ShowNavigationPane(false);
        else
            frame->ShowContentPane(false);
        EXPECT_TRUE(frame->IsNavigationPaneShown() || frame->IsContentPaneShown());
        Command(c.hide); // and back
        guitest::Settle();
        EXPECT_TRUE(frame->IsNavigationPaneShown());
        EXPECT_TRUE(frame->IsContentPaneShown());
        EXPECT_TRUE(frame->GetVerticalSplitter()->IsSplit());
    }
}

TEST_F(PaneFrameTest, OutputPaneKeepsTheLast29000Characters) {
    OpenFrame();
    wxTextCtrl* out = frame->GetOutputText();
    const size_t cap = PaneFrame::OutputCapacity;

    frame->AddOutputLine(wxString(), 0);
    EXPECT_TRUE(out->GetValue().empty());

    // Lines of 1000 characters: 29 fit exactly (with their line ends they do not).
    std::vector<wxString> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(wxString::Format(wxS("%03d:"), i) + wxString(wxS('x'), 995));
    for (const wxString& line : lines)
        frame->AddOutputLine(line, 0);
    wxString value = out->GetValue();
    EXPECT_EQ(cap, value.length());
    EXPECT_TRUE(value.EndsWith(lines.back() + wxS("\n")));
    // The oldest text went first: the front is the tail of an older line.
    EXPECT_EQ(wxNOT_FOUND, value.Find(wxS("000:")));
    EXPECT_NE(wxNOT_FOUND, value.Find(wxS("039:")));

    // A single line longer than the pane leaves only its end, line end included.
    wxString huge;
    for (int i = 0; i < 30000; ++i)
        huge += wxUniChar('a' + i % 26);
    frame->AddOutputLine(huge, 0);
    value = out->GetValue();
    EXPECT_EQ(cap, value.length());
    EXPECT_EQ(huge.Right(cap - 1) + wxS("\n"), value);

    frame->ClearOutput();
    EXPECT_TRUE(out->GetValue().empty());
    frame->AddOutputLine(wxS("short"), 0);
    EXPECT_EQ(wxS("short\n"), out->GetValue());
}

TEST_F(PaneFrameTest, QuickstartOpensOnlyTheInstalledGuide) {
    OpenFrame();
    std::vector<wxString> opened;
    PaneFrame::SetDocumentLauncher([&](const wxString& path, wxString&) {
        opened.push_back(path);
        return true;
    });

    // A folder whose name a shell would mangle.
    const wxString installed = testenv::TempDir() + wxS("/Orvex \"UVR\" $HOME; & co");
    const wxString empty = testenv::TempDir() + wxS("/empty install");
    ASSERT_TRUE(wxFileName::Mkdir(installed, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(empty, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFFile(installed + wxS("/Quick.pdf"), wxS("w")).Write(wxS("%PDF-1.4\n")));
    // A guide lying in the current folder must not be picked up.
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(installed));

    struct Case {
        wxString folder;
        bool opens;
    };
    const Case cases[] = {{wxString(), false}, {empty, false}, {installed, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        opened.clear();
        frame->SetInstallFolder(c.folder);
        // A guide that is not there is said to be missing, with the folder
        // it was looked for in.
        guitest::ModalScript script;
        if (!c.opens)
            script.Then(wxID_OK);
        Command(CommandIds::HelpQuickstart);
        if (c.opens) {
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ(installed + wxS("/Quick.pdf"), opened[0]);
            EXPECT_TRUE(script.Messages().empty());
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(1u, script.Messages().size());
            EXPECT_NE(wxNOT_FOUND, script.Messages()[0].Find(wxS("\"Quick.pdf\""))) << script.Messages()[0];
            if (!c.folder.empty()) {
                EXPECT_NE(wxNOT_FOUND, script.Messages()[0].Find(c.folder)) << script.Messages()[0];
            }
        }
    }

    // A launcher that cannot start names the file, its reason and the folder.
    PaneFrame::SetDocumentLauncher([](const wxString&, wxString& reason) {
        reason = wxS("No application is registered as handling this file");
        return false;
    });
    guitest::ModalScript script;
    script.Then(wxID_OK);
    Command(CommandIds::HelpQuickstart);
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_NE(wxNOT_FOUND, script.Messages()[0].Find(wxS("\n") + installed)) << script.Messages()[0];
    EXPECT_NE(wxNOT_FOUND, script.Messages()[0].Find(wxS("\n\nNo application is registered as handling this file\n")))
        << script.Messages()[0];
    wxSetWorkingDirectory(cwd);
}

TEST_F(PaneFrameTest, HelpWithoutABookShowsNoErrorBox) {
    OpenFrame();
    guitest::ModalScript script; // one answer only: any other box fails the test
    Command(CommandIds::HelpContents);
    Command(CommandIds::HelpIndex);
    guitest::Settle();
    EXPECT_TRUE(script.Titles().empty());

    // Search asks for a keyword first; giving none searches nothing.
    script.Then(wxID_CANCEL);
    Command(CommandIds::HelpSearch);
    guitest::Settle();
    ASSERT_EQ(1u, script.Titles().size());
    EXPECT_EQ(wxS("Search help for keyword"), script.Titles()[0]);
}

} // namespace
