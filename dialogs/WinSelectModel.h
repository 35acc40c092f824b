// Choosing a model by name: from the server back end's model connections,
// or from a list the opener supplies.
#pragma once

#include <wx/dialog.h>

class ModelConnectionManager;
class wxBitmapButton;
class wxChoice;
class wxFileHistory;
class wxListCtrl;
class wxListEvent;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

/// A list of model names, filtered by server, with a name field that
/// completes what is typed and a button that removes a model connection; in
/// its list-only form just the list. Ends with 10003 (Open) or 10004.
class WinSelectModel : public wxDialog {
    wxDECLARE_CLASS(WinSelectModel);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_HEADER = 10001;
    static constexpr int ID_LIST = 10002;
    static constexpr int ID_OPEN = 10003;
    static constexpr int ID_CANCEL = 10004;
    static constexpr int ID_ICON_VIEW = 10005;
    static constexpr int ID_LIST_VIEW = 10006;
    static constexpr int ID_SERVER = 10015;
    static constexpr int ID_MODEL_NAME = 10016;
    static constexpr int ID_REMOVE = 10071;

    WinSelectModel();
    WinSelectModel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    /// Keeps the list view choice for the next time.
    ~WinSelectModel() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// The manager and the history may be null. List-only hides everything
    /// but the list; otherwise servers and models are filled from the manager.
    void SetConnections(ModelConnectionManager* manager, const wxString& modelName, wxFileHistory* history,
                        bool listOnly);
    /// Adds the names to the list, which keeps them sorted.
    void SetModelNames(const wxArrayString& names);
    wxString GetModelName() const { return modelName_; }
    /// Icon view when true, list view when false.
    void SetIconView(bool iconView);
    bool IsIconView() const { return !listView_; }

    void FillServers();
    /// An empty server name lists the models of every server.
    void FillModels(const wxString& serverName);

    // Event handlers, public for tests that drive them directly.
    void OnInitDialog(wxInitDialogEvent& event);
    void OnServerChoice(wxCommandEvent& event);
    void OnRemoveConnection(wxCommandEvent& event);
    void OnUpdateRemove(wxUpdateUIEvent& event);
    void OnIconView(wxCommandEvent& event);
    void OnListView(wxCommandEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnUpdateOpen(wxUpdateUIEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    void HideServerControls();
    /// Inserts the name where the ascending order puts it.
    void InsertName(const wxString& name);
    /// The chosen server's name, empty for "All servers".
    wxString SelectedServer() const;

    wxSizer* serverRow_ = nullptr;
    wxStaticText* serverLabel_ = nullptr;
    wxChoice* serverChoice_ = nullptr;
    wxBitmapButton* removeButton_ = nullptr;
    wxBitmapButton* iconViewButton_ = nullptr;
    wxBitmapButton* listViewButton_ = nullptr;
    wxListCtrl* list_ = nullptr;
    wxSizer* nameRow_ = nullptr;
    wxStaticText* nameLabel_ = nullptr;
    wxTextCtrl* nameText_ = nullptr;
    wxString modelName_;
    wxFileHistory* history_ = nullptr;
    ModelConnectionManager* manager_ = nullptr;
    size_t lastLength_ = 0;
    bool listOnly_ = false;
    bool listView_ = false;
};
