// The decision makers of the open model: listed, added, edited and deleted.
#pragma once

#include "dialogs/DialogResult.h"

#include <wx/dialog.h>
#include <wx/treebase.h>

class DecisionMaker;
class Model;
class ItemCommands;
class wxChoice;
class wxImageList;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

/// A tree of the model's decision makers beside a detail panel (name, new
/// password and its confirmation, type, comments). Edits stay in the panel
/// until applied; every addition, change and removal is an item command
/// (which changes the model and logs it). Ends with 1 when the model reports
/// an access error (the opener reports it).
class WinEditDecisionMakers : public wxDialog {
    wxDECLARE_CLASS(WinEditDecisionMakers);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_SPLITTER = 10001;
    static constexpr int ID_TREE = 10002;
    static constexpr int ID_PANEL = 10003;
    static constexpr int ID_NAME = 10004;
    static constexpr int ID_TYPE = 10005;
    static constexpr int ID_COMMENTS = 10007;
    static constexpr int ID_NEW = 10008;
    static constexpr int ID_APPLY = 10009;
    static constexpr int ID_DELETE = 10010;
    static constexpr int ID_OK = 10090;
    static constexpr int ID_CANCEL = 10091;
    static constexpr int ID_PASSWORD = 10170;
    static constexpr int ID_CONFIRM_PASSWORD = 10171;
    /// Ended by an access error in the model.
    static constexpr int ResultModelError = 1;
    static constexpr int PasswordMaxLength = 60;

    WinEditDecisionMakers();
    WinEditDecisionMakers(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(450, 400),
                          long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~WinEditDecisionMakers() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    void SetModel(Model* model) { model_ = model; }
    void SetController(ItemCommands* commands) { commands_ = commands; }
    /// The frame's item icons (not owned).
    void SetImageList(wxImageList* images);

    static DialogResult ResultOf(int code) {
        return code == wxID_OK            ? DialogResult::OK
               : code == ResultModelError ? DialogResult::ModelError
                                          : DialogResult::Cancel;
    }

    /// The root, labelled with the model's name, and a node per decision
    /// maker; the root is selected.
    void FillTree();
    /// Writes pending edits; with prompt the user may save, discard (true)
    /// or stay (false). False also when a check refused the edits.
    bool ApplyChanges(bool prompt);
    /// The decision maker the panel shows, or none with the root selected.
    DecisionMaker* GetShown() const { return shown_; }
    wxTreeCtrl* GetTree() const { return tree_; }

    // Event handlers, public for tests that drive them directly.
    void OnInitDialog(wxInitDialogEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnSelChanging(wxTreeEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnPasswordText(wxCommandEvent& event);
    void OnCommentsText(wxCommandEvent& event);
    void OnTypeChoice(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnUpdateApply(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    wxTreeItemId AddDecisionMakerNode(DecisionMaker* decisionMaker, bool select);
    void ShowDecisionMaker(DecisionMaker* decisionMaker);
    void ClearDetails();
    void DeleteSelected();
    bool IsCurrentUser(const DecisionMaker* decisionMaker);
    /// Ends the dialog with 1 after an access error; any other refusal is
    /// shown here and cleared.
    void ReportUpdateError();
    void ClearPasswords();
    bool HasControls() const;

    Model* model_ = nullptr;
    ItemCommands* commands_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxTextCtrl* nameText_ = nullptr;
    wxTextCtrl* passwordText_ = nullptr;
    wxTextCtrl* confirmText_ = nullptr;
    wxChoice* typeChoice_ = nullptr;
    wxTextCtrl* commentsText_ = nullptr;
    wxString name_;
    wxString password_;
    wxString confirmPassword_;
    wxString comments_;
    wxTreeItemId root_;
    DecisionMaker* shown_ = nullptr;
    bool modified_ = false;
    bool passwordChanged_ = false;
    bool cancelled_ = false;
    /// While a node goes, the tree's selection events ask nothing.
    bool deleting_ = false;
    int closeCode_ = wxID_CANCEL;
};
