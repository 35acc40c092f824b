#include "views/rulers/MeasurementEditorPane.h"

#include "model/Measurement.h"

#include "views/rulers/RulerCommandIds.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/rulers/Scrolling.h"

#include <wx/sizer.h>

#include <algorithm>

namespace {
// Round the page and between the ruler and its side panel.
constexpr int kBorder = 20;
} // namespace

wxBEGIN_EVENT_TABLE(MeasurementEditorPane, wxScrolled<wxPanel>)
    EVT_MENU(RulerCommandIds::ShowAllItems, MeasurementEditorPane::OnShowAllItems)
    EVT_MENU(RulerCommandIds::HideAllItems, MeasurementEditorPane::OnShowAllItems)
    EVT_SIZE(MeasurementEditorPane::OnSize)
wxEND_EVENT_TABLE()

MeasurementEditorPane::MeasurementEditorPane(wxWindow* notebook, wxWindow* owner)
    : wxScrolled<wxPanel>(notebook, wxID_ANY, wxPoint(0, 0), notebook ? notebook->GetClientSize() : wxDefaultSize,
                          wxTAB_TRAVERSAL | wxNO_BORDER | wxVSCROLL, wxS("panel")),
      owner_(owner) {
    // Up and down only: the ruler and the side panel scroll sideways
    // themselves. The bar stays, as a sign that the page goes on.
    SetScrollRate(0, kBorder / 2);
    UsePlainScrollbars(this);
    // The page's controls take the keyboard, never the page itself. Made
    // while the window is disabled under the progress, they cannot take it
    // at that moment, and the toolkit would leave the page a Tab stop of
    // its own that shows nothing and turns Shift+Tab away from them.
    m_container.DisableSelfFocus();
}

void MeasurementEditorPane::SetWindows(RulerView* editor, RulerSidePanel* sidePanel,
                                       const std::function<void()>& tick) {
    if (editor_)
        editor_->SetSidePanel(nullptr);
    if (sidePanel_)
        sidePanel_->SetRuler(nullptr);
    editor_ = editor;
    sidePanel_ = sidePanel;
    if (sidePanel_)
        sidePanel_->SetRuler(editor_, tick);
    if (editor_ && sidePanel_) {
        // The proportions share out the whole height, not what is left
        // above the sizes the windows were created with. A hidden pane is
        // fitted once it has its page's size: laying out many thousand
        // names for a size about to change is wasted.
        if (IsShown())
            FitRulerToNames();
        sidePanel_->SetMinSize(wxSize(-1, sidePanel_->LeastHeight()));
        // The borders sit outside the two proportional items, so that the
        // ruler and the panel share what is left after them 3:2.
        auto* inner = new wxBoxSizer(wxVERTICAL);
        inner->Add(editor_, wxSizerFlags(3).Expand());
        inner->AddSpacer(kBorder);
        inner->Add(sidePanel_, wxSizerFlags(2).Expand());
        // Tab goes down the page as it is laid out, the ruler first: the
        // notebook hands a page it opens to its first stop, where the ruler
        // shows the keyboard on its selected item, and one Tab on is the
        // side panel's first value.
        sidePanel_->MoveAfterInTabOrder(editor_);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(inner, wxSizerFlags(1).Expand().Border(wxALL, kBorder));
        SetSizer(sizer, true);
        LayOut();
    }
    Refresh();
}

wxSize MeasurementEditorPane::GetBestVirtualSize() const {
    wxSize size = GetClientSize();
    if (const wxSizer* sizer = GetSizer())
        size.IncTo(LeastSizeOf(sizer));
    return size;
}

void MeasurementEditorPane::LayOut() {
    // The virtual size first: the windows are laid out over it.
    FitInside();
    Layout();
}

bool MeasurementEditorPane::FitRulerToNames() {
    if (!editor_)
        return false;
    // The ruler keeps room for the rows of names below its band: in a short
    // window they would lie below what it shows, and GTK shows its scroll
    // bars only while the pointer moves over them. The rows follow the
    // width, so this is asked again at each size.
    const RulerLayout& layout = editor_->GetLayout();
    const int ch = editor_->LabelCharHeight();
    const int bottom = std::max(layout.BandBottom() + layout.TickLength() + ch / 2 + 2, editor_->LabelsBottom());
    const int frame = std::max(editor_->GetSize().GetHeight() - editor_->GetClientSize().GetHeight(), 0);
    int height = bottom + ch / 2 + frame;
    // Not at the side panel's cost: below two rows its grid would be cut off
    // and its values out of reach. Names that no longer fit are scrolled to
    // in the ruler.
    if (sidePanel_)
        height = std::min(height, MostRulerHeight());
    if (editor_->GetMinSize().GetHeight() == height)
        return false;
    editor_->SetMinSize(wxSize(-1, height));
    // At once, while the caller's progress still covers it: the ruler lays
    // its names out again for the new height.
    if (GetSizer())
        LayOut();
    return true;
}

int MeasurementEditorPane::MostRulerHeight() const {
    const int left = GetClientSize().GetHeight() - 3 * kBorder - (sidePanel_ ? sidePanel_->LeastHeight() : 0);
    // Below the band and a row of names the ruler shows too little to work
    // on: the pane scrolls instead.
    return std::max(left, editor_ ? editor_->LeastHeight() : 0);
}

void MeasurementEditorPane::OnSize(wxSizeEvent& event) {
    event.Skip();
    // The ruler's least height was fitted to the old size. Laid out with it
    // in a smaller pane, the side panel would get less than its least
    // height for a moment, and GTK's scrollbars in it less than they need.
    if (editor_ && sidePanel_ && editor_->GetMinSize().GetHeight() > MostRulerHeight())
        editor_->SetMinSize(wxSize(-1, MostRulerHeight()));
    // The ruler takes its new size first, so that its names are laid out
    // for the size they are shown at.
    if (GetSizer())
        LayOut();
    FitRulerToNames();
}

void MeasurementEditorPane::OnShowAllItems(wxCommandEvent& event) {
    if (sidePanel_)
        sidePanel_->ShowAllItems(event.GetId() == RulerCommandIds::ShowAllItems);
}
