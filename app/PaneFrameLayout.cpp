// PaneFrame: building the panes, and the window layout kept in the settings.
#include "app/PaneFrame.h"

#include "app/HelpController.h"

#include "dialogs/WorkArea.h"

#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/aui/auibook.h>
#include <wx/html/helpctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace K = ProductSettingsKeys;

bool PaneFrame::CreateLayout() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    horzSplitter_ = new wxSplitterWindow(this, ID_HORZ_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                         wxSP_3DSASH | wxSP_3DBORDER, wxS("splitter"));
    vertSplitter_ = new wxSplitterWindow(horzSplitter_, ID_VERT_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                         wxSP_3DSASH | wxSP_3DBORDER, wxS("splitter"));

    if (wxWindow* header = GetHeaderWindow())
        sizer->Add(header, 0, wxEXPAND, 0);

    if (GetContentPageCount() == 1)
        firstContentPage_ = GetContentPage(0);
    else
        CreateContentNotebook();

    if (GetNavigationPageCount() == 1)
        navigationWindow_ = GetNavigationPage(0);
    else
        CreateNavigationNotebook();

    CreateOutputPane();

    CreateStatusBar(GetStatusFieldCount(), wxSTB_DEFAULT_STYLE, 0, wxS("status_line"));

    sizer->Add(horzSplitter_, 1, wxEXPAND, 0);

    Layout();
    LoadLayout();

    vertSplitter_->SetMinimumPaneSize(GetMinimumPaneSize());
    horzSplitter_->SetMinimumPaneSize(GetMinimumPaneSize());
    // The upper panes take the growth; the output pane keeps its height.
    horzSplitter_->SetSashGravity(1.0);

    helpController_ = new HelpController(wxHF_DEFAULT_STYLE);
    return true;
}

void PaneFrame::SplitNavigationAndContent() {
    wxWindow* navigation = NavigationPane();
    wxWindow* content = ContentPane();
    if (!vertSplitter_)
        return;
    if (navigation && content) {
        if (vertSplitter_->IsSplit())
            vertSplitter_->SetSashPosition(vertSashPosition_);
        else
            vertSplitter_->SplitVertically(navigation, content, vertSashPosition_);
    } else if (navigation || content) {
        // A frame with a single pane still shows it.
        if (!vertSplitter_->IsSplit() && !vertSplitter_->GetWindow1())
            vertSplitter_->Initialize(navigation ? navigation : content);
    }
}

bool PaneFrame::LoadLayout() {
    const bool maximized = ReadConfigLong(K::UiMaximizedValue, 1) != 0;
    const int top = ReadConfigLong(K::UiTopValue, wxDefaultCoord);
    const int left = ReadConfigLong(K::UiLeftValue, wxDefaultCoord);
    // A maximized frame gets its normal size too: the size it comes back to
    // when the user takes it out of maximized, which would otherwise be the
    // toolkit's 400x250. The size also has to be set before the first show:
    // without one wxGTK holds the show back until the window manager names
    // the frame's borders, and meanwhile lays the menu bar and toolbar out in
    // a window 2 pixels wide, which GTK reports on standard error.
    const wxSize fallback = DefaultClientSize();
    const int height = ReadConfigLong(K::UiHeightValue, fallback.y);
    const int width = ReadConfigLong(K::UiWidthValue, fallback.x);
    wxPoint position = GetPosition();
    if (left != wxDefaultCoord)
        position.x = left;
    if (top != wxDefaultCoord)
        position.y = top;
    Move(position);
    ApplyStoredClientSize(width, height);
    if (maximized)
        Maximize(true);

    vertSashPosition_ = ReadConfigLong(K::UiVertSplitterValue, GetDefaultNavigationWidth());
    horzSashPosition_ = ReadConfigLong(K::UiHorzSplitterValue, -GetDefaultOutputHeight());

    const bool navigationShown = ReadConfigLong(K::UiNavPaneVisValue, 1) != 0;
    const bool contentShown = ReadConfigLong(K::UiContentPaneVisValue, 1) != 0;
    const bool outputShown = ReadConfigLong(K::UiOutputPaneVisValue, 0) != 0;
    const bool statusShown = ReadConfigLong(K::UiStatusVisValue, 1) != 0;
    const bool toolbarShown = ReadConfigLong(K::UiToolbarVisValue, 1) != 0;

    if (horzSplitter_ && outputText_) {
        if (horzSplitter_->IsSplit())
            horzSplitter_->SetSashPosition(horzSashPosition_);
        else
            horzSplitter_->SplitHorizontally(vertSplitter_, outputText_, horzSashPosition_);
    }
    SplitNavigationAndContent();

    ShowNavigationPane(navigationShown);
    ShowContentPane(contentShown);
    ShowOutputPane(outputShown);
    ShowStatusBar(statusShown);
    ShowToolBar(toolbarShown);
    // Hiding the status bar or the toolbar grows the client area; the stored
    // size was measured without them, so it is applied again, or the window
    // would grow a little on every start.
    if (!maximized)
        ApplyStoredClientSize(width, height);
    return true;
}

wxSize PaneFrame::DefaultClientSize() const {
    // Room for the panes at their first sizes, on any screen that has it.
    const wxSize wanted = FromDIP(wxSize(1000, 700));
    const wxSize screen = WorkAreaOf(this).GetSize();
    return wxSize(std::min(wanted.x, screen.x), std::min(wanted.y, screen.y));
}

void PaneFrame::ApplyStoredClientSize(int width, int height) {
    SetStoredClientSize(width, height);
    // A size and place kept from a larger screen, or a least size larger
    // than this screen, would put the window's edges where nothing reaches
    // them.
    KeepInWorkArea(this);
    // Given as a client size again: after a size of the whole window the
    // toolkit holds the first show back until the window manager names its
    // frame, and meanwhile lays the menu bar and toolbar out in a window 2
    // pixels wide. The frame that comes then is taken off in OnSize.
    SetClientSize(GetClientSize());
    placedFrame_ = GetSize() - GetClientSize();
}

void PaneFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!IsShown() || IsIconized())
        return;
    // The window manager's frame, named once the window shows, comes on top
    // of a size that may have filled the work area, and the toolkit adds it
    // to a least size equal to that size; a window that grew past the work
    // area is brought back too. A maximized window keeps the size the window
    // manager gave it, which its least size may have held too large.
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize area = WorkAreaOf(this).GetSize();
    if (frame == placedFrame_ && GetSize().x <= area.x && GetSize().y <= area.y)
        return;
    placedFrame_ = frame;
    CallAfter([this] {
        if (IsMaximized() || IsFullScreen()) {
            const wxSize least = GetMinSize();
            const wxSize within = WorkAreaOf(this).GetSize();
            if (least.x > within.x || least.y > within.y)
                SetMinSize(wxSize(std::min(least.x, within.x), std::min(least.y, within.y)));
        } else {
            KeepInWorkArea(this);
        }
    });
}

void PaneFrame::SetStoredClientSize(int width, int height) {
    wxSize client = GetClientSize();
    if (width != wxDefaultCoord)
        client.x = width;
    if (height != wxDefaultCoord)
        client.y = height;
    SetClientSize(client);
}

void PaneFrame::SaveLayout() {
    WriteConfigLong(K::UiVertSplitterValue, vertSashPosition_);
    WriteConfigLong(K::UiHorzSplitterValue, horzSashPosition_);
    WriteConfigLong(K::UiNavPaneVisValue, IsNavigationPaneShown());
    WriteConfigLong(K::UiContentPaneVisValue, IsContentPaneShown());
    WriteConfigLong(K::UiOutputPaneVisValue, IsOutputPaneShown());
    WriteConfigLong(K::UiStatusVisValue, IsStatusBarShown());
    WriteConfigLong(K::UiToolbarVisValue, IsToolBarShown());
    if (contentNotebook_)
        WriteConfigLong(K::UiSelContentTabValue, contentNotebook_->GetSelection());
    if (navigationNotebook_)
        WriteConfigLong(K::UiSelNavigationTabValue, navigationNotebook_->GetSelection());
}

void PaneFrame::WriteWindowPlacement() {
    const bool maximized = IsMaximized();
    // A minimised or maximised frame has no size worth restoring; the last
    // normal placement stays as it was.
    const bool normal = !maximized && !IsIconized();
    if (normal) {
        const wxPoint position = GetPosition();
        WriteConfigLong(K::UiLeftValue, position.x);
        WriteConfigLong(K::UiTopValue, position.y);
    }
    WriteConfigLong(K::UiMaximizedValue, maximized);
    if (normal) {
        const wxSize client = GetClientSize();
        WriteConfigLong(K::UiWidthValue, client.x);
        WriteConfigLong(K::UiHeightValue, client.y);
    }
}

PaneFrame::~PaneFrame() {
    if (helpController_) {
        helpController_->Quit();
        delete helpController_;
        helpController_ = nullptr;
    }
    // A frame whose layout was never built has nothing to say about it.
    if (horzSplitter_) {
        SaveLayout();
        WriteWindowPlacement();
    }
    vertSplitter_ = nullptr;
    horzSplitter_ = nullptr;
    outputText_ = nullptr;
    navigationWindow_ = nullptr;
    contentNotebook_ = nullptr;
    navigationNotebook_ = nullptr;
    firstContentPage_ = nullptr;
}
