// PaneFrame: construction, hooks, panes, output pane and commands. The layout
// itself is built, restored and saved in PaneFrameLayout.cpp.
#include "app/PaneFrame.h"

#include "app/CommandIds.h"
#include "app/DesktopLauncher.h"
#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace {
// Errors appear in a box over the application's top window, titled with the product title. The box
// is modal, so the call returns only once it is dismissed.
void ShowLaunchError(const wxString& message) {
    wxMessageBox(message, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, wxTheApp->GetTopWindow());
}

// A function-local static, so the desktop default is in place on first use whatever the order of
// global initialisation. It is shared by every frame, so SetDocumentLauncher changes it for all of
// them.
PaneFrame::DocumentLauncher& Launcher() {
    static PaneFrame::DocumentLauncher launcher = LaunchWithDesktop;
    return launcher;
}
} // namespace

// Each View command has an update-UI entry beside its menu entry. These handlers set the menu
// ticks and, through the shared ids, the toolbar's check buttons from the real visibility of each
// bar and pane.
wxBEGIN_EVENT_TABLE(PaneFrame, wxFrame)
    EVT_SIZE(PaneFrame::OnSize)
    EVT_SPLITTER_SASH_POS_CHANGED(PaneFrame::ID_VERT_SPLITTER, PaneFrame::OnVertSashChanged)
    EVT_SPLITTER_SASH_POS_CHANGED(PaneFrame::ID_HORZ_SPLITTER, PaneFrame::OnHorzSashChanged)
    // File
    EVT_MENU(CommandIds::FileExit, PaneFrame::OnExit)
    // View
    EVT_MENU(CommandIds::ViewToolbar, PaneFrame::OnViewToolbar)
    EVT_UPDATE_UI(CommandIds::ViewToolbar, PaneFrame::OnUpdateViewToolbar)
    EVT_MENU(CommandIds::ViewStatusBar, PaneFrame::OnViewStatusBar)
    EVT_UPDATE_UI(CommandIds::ViewStatusBar, PaneFrame::OnUpdateViewStatusBar)
    EVT_MENU(CommandIds::ViewNavigationPane, PaneFrame::OnViewNavigationPane)
    EVT_UPDATE_UI(CommandIds::ViewNavigationPane, PaneFrame::OnUpdateViewNavigationPane)
    EVT_MENU(CommandIds::ViewContentPane, PaneFrame::OnViewContentPane)
    EVT_UPDATE_UI(CommandIds::ViewContentPane, PaneFrame::OnUpdateViewContentPane)
    EVT_MENU(CommandIds::ViewOutputPane, PaneFrame::OnViewOutputPane)
    EVT_UPDATE_UI(CommandIds::ViewOutputPane, PaneFrame::OnUpdateViewOutputPane)
    // Help
    EVT_MENU(CommandIds::HelpContents, PaneFrame::OnHelpContents)
    EVT_MENU(CommandIds::HelpIndex, PaneFrame::OnHelpIndex)
    EVT_MENU(CommandIds::HelpSearch, PaneFrame::OnHelpSearch)
    EVT_MENU(CommandIds::HelpAbout, PaneFrame::OnHelpAbout)
    EVT_MENU(CommandIds::HelpQuickstart, PaneFrame::OnHelpQuickstart)
wxEND_EVENT_TABLE()

PaneFrame::PaneFrame()
    : wxFrame(nullptr, ID_FRAME, ProductSettingsKeys::AppTitle, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              wxS("frame")) {}

void PaneFrame::SetDocumentLauncher(DocumentLauncher launcher) {
    // An empty function puts the desktop launcher back, so Launcher() never holds an empty
    // function, which would throw std::bad_function_call when called.
    Launcher() = launcher ? std::move(launcher) : DocumentLauncher(LaunchWithDesktop);
}

bool PaneFrame::LaunchDocument(const wxString& path) {
    wxString reason;
    // The launcher returns the outcome and fills reason on failure. The user is told here, so
    // callers need only the returned flag.
    if (Launcher()(path, reason))
        return true;
    ShowLaunchError(DescribeLaunchFailure(path, reason));
    return false;
}

// ---- Hooks with their defaults --------------------------------------------

wxWindow* PaneFrame::GetNavigationPage(int) {
    // The default frame has no pages, so with the page counts of 2 below both notebooks are still
    // made but stay empty.
    return nullptr;
}
wxWindow* PaneFrame::GetContentPage(int) {
    return nullptr;
}
wxWindow* PaneFrame::GetHeaderWindow() {
    return nullptr;
}
int PaneFrame::GetContentPageCount() const {
    // A counted page need not exist: CreateContentNotebook skips each null page.
    return 2;
}
int PaneFrame::GetNavigationPageCount() const {
    return 2;
}
int PaneFrame::GetMinimumPaneSize() const {
    return 20;
}
int PaneFrame::GetDefaultNavigationWidth() const {
    return 150;
}
int PaneFrame::GetDefaultOutputHeight() const {
    return 150;
}
int PaneFrame::GetStatusFieldCount() const {
    return 3;
}
wxString PaneFrame::GetContentPageLabel(int) const {
    return wxString();
}
wxString PaneFrame::GetNavigationPageLabel(int) const {
    return wxString();
}
int PaneFrame::GetNavigationNotebookStyle() const {
    // Puts the navigation tabs at the bottom of their notebook.
    return wxNB_BOTTOM;
}

int PaneFrame::GetSelectedContentPage() const {
    // The stored index is compared with each page's index as the pages are added. Where no page
    // has that index, none is added with the select flag; nothing stored reads as 0.
    return ReadConfigLong(ProductSettingsKeys::UiSelContentTabValue, 0);
}

int PaneFrame::GetSelectedNavigationPage() const {
    return ReadConfigLong(ProductSettingsKeys::UiSelNavigationTabValue, 0);
}

wxWindow* PaneFrame::CreateOutputPane() {
    // Made once and reused, so every show and hide works on the same control. It is parented to
    // the horizontal splitter once that exists, since a splitter's panes must be its children, and
    // to the frame otherwise.
    if (!outputText_) {
        outputText_ = new wxTextCtrl(horzSplitter_ ? static_cast<wxWindow*>(horzSplitter_) : this, ID_OUTPUT_TEXT,
                                     wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxBORDER_SIMPLE, wxDefaultValidator,
                                     wxS("text"));
    }
    return outputText_;
}

wxAuiNotebook* PaneFrame::CreateContentNotebook() {
    // Later calls return the existing notebook, so its pages are added only once. The notebook is
    // a child of vertSplitter_, the splitter it is later split into.
    if (contentNotebook_)
        return contentNotebook_;
    contentNotebook_ =
        new wxAuiNotebook(vertSplitter_, ID_CONTENT_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxAUI_NB_DEFAULT_STYLE);
    const int selected = GetSelectedContentPage();
    for (int i = 0; i < GetContentPageCount(); ++i) {
        // A frame that offers fewer pages than it counts leaves gaps, not holes.
        if (wxWindow* page = GetContentPage(i))
            contentNotebook_->AddPage(page, GetContentPageLabel(i), i == selected);
    }
    return contentNotebook_;
}

wxNotebook* PaneFrame::CreateNavigationNotebook() {
    if (navigationNotebook_)
        return navigationNotebook_;
    navigationNotebook_ = new wxNotebook(vertSplitter_, ID_NAVIGATION_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                         GetNavigationNotebookStyle(), wxS("navigation notebook"));
    // Read once before the loop, with the same rule as for the content pages.
    const int selected = GetSelectedNavigationPage();
    for (int i = 0; i < GetNavigationPageCount(); ++i) {
        if (wxWindow* page = GetNavigationPage(i))
            navigationNotebook_->AddPage(page, GetNavigationPageLabel(i), i == selected);
    }
    return navigationNotebook_;
}

// ---- Showing and hiding panes ---------------------------------------------

wxWindow* PaneFrame::NavigationPane() const {
    // Before the notebook is made, navigationWindow_ serves as the pane.
    return navigationNotebook_ ? static_cast<wxWindow*>(navigationNotebook_) : navigationWindow_;
}

wxWindow* PaneFrame::ContentPane() const {
    // Likewise, firstContentPage_ serves as the content pane while there is no notebook.
    return contentNotebook_ ? static_cast<wxWindow*>(contentNotebook_) : firstContentPage_;
}

void PaneFrame::ShowNavigationPane(bool show) {
    wxWindow* navigation = NavigationPane();
    wxWindow* content = ContentPane();
    // Nothing happens without both panes and the splitter, or when the pane is already as asked,
    // so repeated requests cannot split twice.
    if (!navigation || !content || !vertSplitter_ || show == IsNavigationPaneShown())
        return;
    // The splitter changes only while the content pane shows. With the content pane hidden, a
    // request to hide navigation does nothing, so the frame never loses both panes.
    if (IsContentPaneShown()) {
        if (show)
            vertSplitter_->SplitVertically(navigation, content, vertSashPosition_);
        else
            vertSplitter_->Unsplit(navigation);
    }
    if (show)
        navigation->Show();
}

bool PaneFrame::IsNavigationPaneShown() const {
    wxWindow* navigation = NavigationPane();
    return navigation && navigation->IsShown();
}

void PaneFrame::ShowContentPane(bool show) {
    wxWindow* navigation = NavigationPane();
    wxWindow* content = ContentPane();
    if (!navigation || !content || !vertSplitter_ || show == IsContentPaneShown())
        return;
    // This mirrors ShowNavigationPane: the splitter changes only while navigation shows, so the
    // content pane cannot be hidden alongside it.
    if (IsNavigationPaneShown()) {
        if (show)
            vertSplitter_->SplitVertically(navigation, content, vertSashPosition_);
        else
            vertSplitter_->Unsplit(content);
    }
    if (show)
        content->Show();
}

bool PaneFrame::IsContentPaneShown() const {
    wxWindow* content = ContentPane();
    return content && content->IsShown();
}

void PaneFrame::ShowOutputPane(bool show) {
    // Asking to show the pane is what creates the output control.
    wxWindow* output = CreateOutputPane();
    if (!output || !horzSplitter_)
        return;
    // Splitting a splitter that is already split would fail; showing a shown
    // pane is simply nothing to do.
    if (show) {
        if (!horzSplitter_->IsSplit())
            horzSplitter_->SplitHorizontally(vertSplitter_, output, horzSashPosition_);
        output->Show();
    } else if (horzSplitter_->IsSplit()) {
        // Unsplit hides the output control, so IsOutputPaneShown reads false afterwards.
        horzSplitter_->Unsplit(output);
    }
}

bool PaneFrame::IsOutputPaneShown() const {
    // False until the output control has been made.
    return outputText_ && outputText_->IsShown();
}

void PaneFrame::ShowStatusBar(bool show) {
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    bar->Show(show);
    // The size event makes the frame lay out its client area again around the bar that was shown
    // or hidden.
    SendSizeEvent();
}

bool PaneFrame::IsStatusBarShown() const {
    wxStatusBar* bar = GetStatusBar();
    return bar && bar->IsShown();
}

void PaneFrame::ShowToolBar(bool show) {
    if (wxToolBar* bar = GetToolBar()) {
        bar->Show(show);
        SendSizeEvent();
    }
    // Panes, splitter and header are redrawn after the toolbar's space changes; null ones, such as
    // the header of the default frame, are skipped.
    for (wxWindow* w : {NavigationPane(), ContentPane(), static_cast<wxWindow*>(vertSplitter_), GetHeaderWindow()}) {
        if (w)
            w->Refresh();
    }
    Layout();
    Refresh();
}

bool PaneFrame::IsToolBarShown() const {
    wxToolBar* bar = GetToolBar();
    return bar && bar->IsShown();
}

// ---- Output pane -----------------------------------------------------------

int PaneFrame::AddOutputLine(const wxString& text, int) {
    // The second argument is ignored and the result is always 0. An empty text adds nothing, not
    // even a blank line. Every line ends with a newline, and the pane never holds more than
    // OutputCapacity characters.
    if (!outputText_ || text.empty())
        return 0;
    // A line the pane cannot hold keeps its tail, the only part copied.
    if (text.length() + 1 >= OutputCapacity) {
        // With a capacity of 100, a 150-character text keeps its last 99 characters plus the
        // newline, replacing everything shown.
        outputText_->ChangeValue(text.Right(OutputCapacity - 1) + wxS("\n"));
        outputText_->SetInsertionPointEnd();
        return 0;
    }
    const wxString line = text + wxS("\n");
    const wxString current = outputText_->GetValue();
    if (current.length() + line.length() <= OutputCapacity) {
        outputText_->AppendText(line);
        return 0;
    }
    // Only as much of the oldest text as needed is dropped from the front. With a capacity of 100,
    // 90 characters shown and a 19-character text (20 with its newline) make 110, so the first 10
    // go and exactly 100 remain.
    const size_t drop = std::min(current.length(), current.length() + line.length() - OutputCapacity);
    // ChangeValue, unlike SetValue, sends no text-changed event; the insertion point then moves to
    // the end, after the newest line.
    outputText_->ChangeValue(current.Mid(drop) + line);
    outputText_->SetInsertionPointEnd();
    return 0;
}

// Nothing happens before the output control exists or when every line is empty, and empty lines
// are never added.
void PaneFrame::AddOutputLines(const wxArrayString& lines) {
    if (!outputText_)
        return;
    // Only the tail that the pane keeps is gathered, and the pane changes
    // once: a big import's lines cost their number, not that times the pane.
    size_t first = lines.size();
    size_t length = 0;
    // Walks back from the last line, counting each with its newline, until the count reaches the
    // capacity. With a capacity of 100 and 30-character lines, four lines give 124 and the walk
    // stops, so only those four are joined.
    while (first > 0 && length < OutputCapacity)
        length += lines[--first].length() + 1;
    wxString added;
    // length is an upper bound, since empty lines were counted but are not joined.
    added.reserve(length);
    for (size_t i = first; i < lines.size(); ++i)
        if (!lines[i].empty())
            added << lines[i] << wxS("\n");
    if (added.empty())
        return;
    const wxString current = outputText_->GetValue();
    if (current.length() + added.length() <= OutputCapacity) {
        outputText_->AppendText(added);
        return;
    }
    // A batch as long as the pane replaces everything with its own tail, so 124 characters keep
    // their last 100. Otherwise the shown text keeps only the tail that still fits before the
    // batch.
    if (added.length() >= OutputCapacity)
        outputText_->ChangeValue(added.Right(OutputCapacity));
    else
        outputText_->ChangeValue(current.Right(OutputCapacity - added.length()) + added);
    outputText_->SetInsertionPointEnd();
}

void PaneFrame::ClearOutput() {
    if (outputText_)
        outputText_->Clear();
}

// ---- Event handlers --------------------------------------------------------

void PaneFrame::OnVertSashChanged(wxSplitterEvent& event) {
    // Remembered so that showing a hidden pane again splits at the position last dragged to.
    vertSashPosition_ = event.GetSashPosition();
}

void PaneFrame::OnHorzSashChanged(wxSplitterEvent& event) {
    horzSashPosition_ = event.GetSashPosition();
}

void PaneFrame::OnExit(wxCommandEvent&) {
    // Close(false) lets the window's close handlers refuse the exit.
    Close(false);
}

void PaneFrame::OnViewToolbar(wxCommandEvent&) {
    // Each toggle flips the state read back from the window itself, so a menu click and a toolbar
    // click lead to the same result.
    ShowToolBar(!IsToolBarShown());
}
void PaneFrame::OnViewStatusBar(wxCommandEvent&) {
    ShowStatusBar(!IsStatusBarShown());
}
void PaneFrame::OnViewNavigationPane(wxCommandEvent&) {
    ShowNavigationPane(!IsNavigationPaneShown());
}
void PaneFrame::OnViewContentPane(wxCommandEvent&) {
    ShowContentPane(!IsContentPaneShown());
}
void PaneFrame::OnViewOutputPane(wxCommandEvent&) {
    ShowOutputPane(!IsOutputPaneShown());
}

void PaneFrame::OnUpdateViewToolbar(wxUpdateUIEvent& event) {
    event.Check(IsToolBarShown());
}
void PaneFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event) {
    event.Check(IsStatusBarShown());
}

// Each toggle is usable only while the other pane shows, so both are never hidden.
void PaneFrame::OnUpdateViewNavigationPane(wxUpdateUIEvent& event) {
    event.Check(IsNavigationPaneShown());
    event.Enable(IsContentPaneShown());
}

void PaneFrame::OnUpdateViewContentPane(wxUpdateUIEvent& event) {
    event.Check(IsContentPaneShown());
    event.Enable(IsNavigationPaneShown());
}

void PaneFrame::OnUpdateViewOutputPane(wxUpdateUIEvent& event) {
    event.Check(IsOutputPaneShown());
}

void PaneFrame::OnHelpContents(wxCommandEvent&) {
    // The help commands do nothing while no help controller is set.
    if (helpController_)
        helpController_->DisplayContents();
}

void PaneFrame::OnHelpIndex(wxCommandEvent&) {
    if (helpController_)
        helpController_->DisplayIndex();
}

void PaneFrame::OnHelpSearch(wxCommandEvent&) {
    if (!helpController_)
        return;
    const wxString keyword = wxGetTextFromUser(_("Search for?"), _("Search help for keyword"), wxString(), this);
    // An empty answer, which a cancelled box also gives, starts no search.
    if (!keyword.empty())
        helpController_->KeywordSearch(keyword, wxHELP_SEARCH_ALL);
}

// The main window answers About itself.
void PaneFrame::OnHelpAbout(wxCommandEvent&) {}

void PaneFrame::OnHelpQuickstart(wxCommandEvent&) {
    // Only the guide installed with the program is opened: never a file of
    // that name that happens to lie in some other current folder.
    const wxFileName guide(installFolder_, ProductSettingsKeys::QuickStartGuide);
    if (installFolder_.empty() || !guide.FileExists()) {
        // The message names the file and either the folder searched or the fact that no folder is
        // known.
        ShowLaunchError(
            wxString::Format(_("The quick-start guide \"%s\" was not found in the folder:\n%s"), guide.GetFullName(),
                             installFolder_.empty() ? _("(no installation folder is known)") : installFolder_));
        return;
    }
    // LaunchDocument reports its own failure, so its result is not needed here.
    LaunchDocument(guide.GetFullPath());
}
