// The administration login for upgrading a model's database format.
#pragma once

#include <wx/dialog.h>

class DBManager;
class wxBoxSizer;
class wxButton;
class wxInitDialogEvent;
class wxStaticText;
class wxTextCtrl;

/// Asks for the administration user and password of the server that holds
/// a model needing a format upgrade, and opens the server's database.
class WinUpgradeModel : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinUpgradeModel);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_PASSWORD = 10175;
    static constexpr int ID_USER = 10176;
    static constexpr int ID_UPGRADE = 10177;
    static constexpr int ID_CANCEL = 10178;
    static constexpr int ID_MESSAGE = 10179;
    static constexpr int ID_ERROR = 10180;
    static constexpr int WrapWidth = 300;

    WinUpgradeModel();
    WinUpgradeModel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);
    ~WinUpgradeModel() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// Shows the dialog for the model; true once the server's database was
    /// opened. False at once without a manager or a model name.
    bool Run(DBManager* database, const wxString& modelName);
    /// Fills the texts from the model's server; without one the inputs and
    /// Upgrade are disabled.
    void PrepareText();

    const wxString& GetMessageText() const { return message_; }
    const wxString& GetErrorText() const { return error_; }

private:
    void UpdateLayout();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnUpgrade(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxBoxSizer* topSizer_ = nullptr;
    wxStaticText* messageText_ = nullptr;
    wxStaticText* errorText_ = nullptr;
    wxTextCtrl* userText_ = nullptr;
    wxTextCtrl* passwordText_ = nullptr;
    wxButton* upgradeButton_ = nullptr;
    wxString user_;
    wxString password_;
    wxString message_;
    wxString error_;
    DBManager* database_ = nullptr;
    wxString modelName_;
    wxString server_;
};
