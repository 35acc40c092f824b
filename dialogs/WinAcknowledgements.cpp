#include "dialogs/WinAcknowledgements.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"

#include "platform/RegistrySettings.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>
#include <wx/utils.h>
#include <wx/valgen.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(WinAcknowledgements, wxDialog);

wxBEGIN_EVENT_TABLE(WinAcknowledgements, wxDialog)
    EVT_INIT_DIALOG(WinAcknowledgements::LoadText)
    EVT_BUTTON(WinAcknowledgements::ID_CLOSE, WinAcknowledgements::OnClose)
wxEND_EVENT_TABLE()

WinAcknowledgements::WinAcknowledgements() = default;

WinAcknowledgements::WinAcknowledgements(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                         const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinAcknowledgements::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Close: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CLOSE);
    return true;
}

void WinAcknowledgements::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* text = new wxTextCtrl(this, ID_TEXT, wxString(), wxDefaultPosition, wxSize(400, 300),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP, wxGenericValidator(&text_));
    top->Add(text, wxSizerFlags().Expand().Border(wxALL, 5));
    top->Add(new wxButton(this, ID_CLOSE, wxS("Close")), wxSizerFlags().CentreHorizontal().Border(wxALL, 5));
}

bool WinAcknowledgements::ReadTextFile(const wxString& path, wxString& text) {
    text.clear();
    wxTextFile file;
    // wxTextFile detects a BOM (UTF-8, UTF-16, UTF-32); without one it
    // tries UTF-8 and falls back to the local code page.
    if (!wxFileName::FileExists(path) || !file.Open(path))
        return false;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        text << file.GetLine(i) << wxS("\n");
    return true;
}

void WinAcknowledgements::LoadText(wxInitDialogEvent&) {
    wxLogNull quiet;
    const wxString folder = settings_ ? settings_->GetInstallPath() : wxString();
    const wxString path = wxFileName(folder, FileName).GetFullPath();
    if (!settings_ || !ReadTextFile(path, text_))
        text_ = UnreadableText;
    TransferDataToWindow();
    FitTextWidth();
}

void WinAcknowledgements::FitTextWidth() {
    auto* box = wxDynamicCast(FindWindow(ID_TEXT), wxTextCtrl);
    if (!box)
        return;
    // The file is laid out in lines of its own: the box shows them as they
    // are, wide enough for the longest up to most of the screen, and scrolls
    // sideways beyond that rather than breaking them a second time.
    int longest = 0;
    for (const wxString& line : wxSplit(text_, '\n', '\0'))
        longest = std::max(longest, box->GetTextExtent(line).GetWidth());
    const int text = longest + box->GetCharWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, box);
    const int width = std::min(box->GetSizeFromTextSize(text).GetWidth(), wxGetDisplaySize().GetWidth() * 3 / 4);
    if (width <= box->GetSize().GetWidth())
        return;
    box->SetMinSize(wxSize(width, box->GetMinSize().GetHeight()));
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    KeepInWorkArea(this);
}

void WinAcknowledgements::OnClose(wxCommandEvent&) {
    // Ends the dialog itself: the window's close, which Escape and the close
    // box go through, presses this button.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
