// The program's preferences: the per-model change log on or off and its folder.
#pragma once

#include <wx/dialog.h>

#include <functional>

class ChangeLogSettings;
class Model;
class wxTextCtrl;

/// One "Logging" page. OK checks the folder (offering to create it), offers
/// to copy the old folder's log files into a new one, stores both settings
/// and brings the open model's change log in line with them. Ends with 10080
/// after a successful OK, 10081 for Cancel (and an OK without settings),
/// 10078 when the folder was refused or the log files could not be copied.
class WinOptions : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinOptions);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10074;
    static constexpr int ID_NOTEBOOK = 10075;
    static constexpr int ID_PANEL = 10076;
    static constexpr int ID_LOGGING = 10077;
    static constexpr int ID_LOG_DIR = 10078;
    static constexpr int ID_BROWSE = 10079;
    static constexpr int ID_OK = 10080;
    static constexpr int ID_CANCEL = 10081;

    /// Asks for a folder: (message, start folder) → the chosen path, or
    /// empty when the user gave none.
    using FolderChooser = std::function<wxString(const wxString&, const wxString&)>;

    WinOptions();
    WinOptions(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(300, 200),
               long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// The open model, or none.
    void SetModel(Model* model) { model_ = model; }
    /// Takes the settings' values into the fields.
    void SetChangeLogSettings(ChangeLogSettings* settings);
    /// Widens the log folder's field to show the folder whole.
    void FitLogDirField();
    /// Replaces the toolkit's folder chooser (tests answer it).
    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    /// Whether two folder paths name the same folder: exact letter case,
    /// a trailing separator and "." or ".." steps making no difference.
    static bool SameFolder(const wxString& first, const wxString& second);
    /// Copies every "*.log" entry of the old folder into the new one,
    /// overwriting; false at the first failure or when either folder is
    /// missing.
    static bool CopyLogFiles(const wxString& oldFolder, const wxString& newFolder);

    // Event handlers, public for tests that drive them directly.
    void OnLogging(wxCommandEvent& event);
    void OnUpdateLoggingControls(wxUpdateUIEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    /// An existing folder, or one the user agreed to create and that could be.
    bool ValidateLogDir();

    wxTextCtrl* logDirText_ = nullptr;
    bool loggingEnabled_ = false;
    wxString logDir_;
    Model* model_ = nullptr;
    ChangeLogSettings* settings_ = nullptr;
    FolderChooser chooseFolder_;
};
