#include "dialogs/WinAbout.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "platform/ToolkitFunction.h"
#include "rc/graphics/Bundles.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/bmpbndl.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinAbout, wxDialog);

namespace {
// Whether the control is the one its window gives the keyboard to.
bool HoldsItsWindowsKeyboard(wxWindow* control) {
    static const auto getFocus = FindToolkitFunction<void* (*)(void*)>("gtk_window_get_focus");
    static const auto isAncestor = FindToolkitFunction<int (*)(void*, void*)>("gtk_widget_is_ancestor");
    const wxWindow* top = wxGetTopLevelParent(control);
    void* handle = control->GetHandle();
    if (!getFocus || !isAncestor || !top || !top->GetHandle() || !handle)
        return false;
    void* focused = getFocus(top->GetHandle());
    return focused && (focused == handle || isAncestor(focused, handle));
}
} // namespace

wxBEGIN_EVENT_TABLE(WinAbout, wxDialog)
    EVT_TIMER(wxID_ANY, WinAbout::OnTimer)
wxEND_EVENT_TABLE()

WinAbout::WinAbout() = default;

WinAbout::WinAbout(wxWindow* parent, RegistrySettings* settings, bool about) {
    const bool created =
        Create(parent, wxID_ANY, _("About Orvex"), wxDefaultPosition, wxDefaultSize, about ? AboutStyle : SplashStyle);
    if (!created)
        return;
    if (settings && editionText_)
        editionText_->SetLabelText(EditionLine());
    if (about)
        AddCloseButton();
    if (about || (settings && editionText_)) {
        // The box was fitted before the line had a text and the button was there.
        GetSizer()->SetSizeHints(this);
        Centre();
    }
    if (about) {
        KeepInWorkArea(this);
        ShowModal();
        return;
    }
    CentreOnScreen(wxBOTH);
    KeepInWorkArea(this);
    timer_.SetOwner(this);
    timer_.StartOnce(SplashMilliseconds);
    Show();
    Refresh();
    Update();
}

bool WinAbout::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    if (versionText_)
        versionText_->SetLabelText(VersionLine());
    return true;
}

void WinAbout::CreateControls() {
    // On a light theme the logo's own white is the whole box's background,
    // with dark text. A dark theme's box keeps the theme's colours, and the
    // logo, drawn for white, lies on a white plate of its own.
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    const wxColour white(255, 255, 255);
    const wxColour black(0, 0, 0);
    const auto paint = [&](wxWindow* window) {
        if (!dark) {
            window->SetBackgroundColour(white);
            window->SetForegroundColour(black);
        }
    };
    paint(this);

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    row->Add(left, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxWindow* plate = this;
    if (dark) {
        plate = new wxPanel(this, wxID_ANY);
        plate->SetBackgroundColour(white);
    }
    auto* logo =
        new wxStaticBitmap(plate, wxID_STATIC, Images::Logo(), wxDefaultPosition, wxSize(224, 51), wxBORDER_NONE);
    logo->SetBackgroundColour(white);
    if (dark) {
        auto* plateSizer = new wxBoxSizer(wxVERTICAL);
        plateSizer->Add(logo, wxSizerFlags().Border(wxALL, 6));
        plate->SetSizer(plateSizer);
        left->Add(plate, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    } else {
        left->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    }

    editionText_ = new wxStaticText(this, ID_EDITION_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    editionText_->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxS("Arial")));
    paint(editionText_);
    left->Add(editionText_, 0, wxALIGN_RIGHT | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    row->Add(right, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Sized for the full line before it is set, so the fitted box holds it.
    versionText_ = new wxStaticText(this, ID_VERSION_TEXT, VersionLine());
    versionText_->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxS("Tahoma")));
    paint(versionText_);
    right->Add(versionText_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    right->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void WinAbout::AddCloseButton() {
    if (!GetSizer() || FindWindow(wxID_CLOSE))
        return;
    auto* close = new wxButton(this, wxID_CLOSE, _("Close"));
    close->SetDefault();
    GetSizer()->Add(close, wxSizerFlags().Right().Border(wxALL, 10));
    // Escape and the button both close the box; the splash has neither.
    SetAffirmativeId(wxID_CLOSE);
    SetEscapeId(wxID_CLOSE);
    close->SetFocus();
}

wxString WinAbout::VersionLine() {
    return _("Version") + wxS(" ") + ProductSettingsKeys::Version + wxS(" ") + ProductSettingsKeys::BuildText +
           wxS(" ") + ProductSettingsKeys::PlatformNote;
}

wxString WinAbout::EditionLine() {
    return ProductSettingsKeys::EditionDescription;
}

void WinAbout::OnTimer(wxTimerEvent&) {
    wxWindow* focus = wxWindow::FindFocus();
    // Focus inside the splash itself goes away with it.
    for (wxWindow* w = focus; w; w = w->GetParent()) {
        if (w == this) {
            focus = nullptr;
            break;
        }
    }
    Destroy();
    // Only where it was lost: given again to a text field that has it, the
    // keyboard selects all the field holds, and the next key typed replaces
    // a name half typed.
    if (focus && !HoldsItsWindowsKeyboard(focus))
        focus->SetFocus();
}
