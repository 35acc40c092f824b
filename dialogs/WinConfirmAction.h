// The Yes / Yes To All / No / No To All question about one item.
#pragma once

#include "model/ImportRules.h"

#include <wx/dialog.h>

class wxStaticBitmap;
class wxStaticText;

/// Shows the caller's message under the caller's title with the question
/// icon; ShowModal answers 0 Yes, 1 Yes To All, 2 No, 3 No To All, and 2
/// when the window is closed.
class WinConfirmAction : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinConfirmAction);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINCONFIRMACTION = 10144;
    static constexpr int ID_YES = 10145;
    static constexpr int ID_YES_TO_ALL = 10146;
    static constexpr int ID_NO = 10147;
    static constexpr int ID_NO_TO_ALL = 10148;
    static constexpr long Style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    WinConfirmAction();
    /// The program's constructor: the question with its icon, fitted to the message.
    WinConfirmAction(wxWindow* parent, const wxString& message, const wxString& title);
    /// Leaves the placeholder message and no icon.
    WinConfirmAction(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxSize(400, 300), long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID_WINCONFIRMACTION, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);
    void CreateControls();

    /// Shows the question modally over parent and answers the result; the
    /// import rules ask their questions through it.
    static int Ask(wxWindow* parent, const wxString& message, const wxString& title);
    /// Ask over that parent, in the form the import rules take.
    static ConfirmActionFunction AskingOver(wxWindow* parent);

    wxStaticBitmap* GetIcon() const { return icon_; }
    wxStaticText* GetMessageText() const { return message_; }

private:
    void OnYes(wxCommandEvent& event);
    void OnYesToAll(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnNoToAll(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxStaticBitmap* icon_ = nullptr;
    wxStaticText* message_ = nullptr;
};
