// The name and description of one model item, stepping through the tree.
#pragma once

#include <wx/dialog.h>

class ItemDialogHost;
class KZTreeCtrl;
class PermissionChecker;
class TreeNodeData;
class wxTextCtrl;

/// Shows and edits an item's name and description; Previous and Next apply
/// the edits and move to the neighbouring item node of the tree. Changes go
/// through the item commands' ModifyItem. The dialog stays registered with
/// its dialog host until it closes, however it closes.
class WinProperties : public wxDialog {
    wxDECLARE_CLASS(WinProperties);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_NOTEBOOK = 10001;
    static constexpr int ID_PANEL = 10002;
    static constexpr int ID_NAME = 10003;
    static constexpr int ID_DESCRIPTION = 10004;
    static constexpr int ID_OK = 10005;
    static constexpr int ID_CANCEL = 10006;
    static constexpr int ID_PREVIOUS = 10167;
    static constexpr int ID_NEXT = 10168;

    WinProperties();
    WinProperties(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
    ~WinProperties() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    void SetPermissionChecker(PermissionChecker* checker) { checker_ = checker; }
    /// Keeps the dialog host and registers the dialog with it.
    void SetController(ItemDialogHost* dialogHost);
    /// Shows the node's item.
    void SetItem(TreeNodeData* node);
    void SetTree(KZTreeCtrl* tree) { tree_ = tree; }
    TreeNodeData* GetItem() const { return node_; }

    /// Every way out (buttons, close box, Escape, a model error) passes here,
    /// so the registration ends with the modal loop.
    void EndModal(int code) override;

    // Event handlers, public for tests that drive them directly.
    void OnNameText(wxCommandEvent& event);
    void OnUpdateText(wxUpdateUIEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    /// Writes changed texts to the item; false keeps the dialog where it is.
    bool Apply();
    bool EditingPermitted(bool ignoreReadOnly) const;
    void Unregister();
    void Step(bool forward);

    wxTextCtrl* nameText_ = nullptr;
    wxTextCtrl* descriptionText_ = nullptr;
    wxString name_;
    wxString description_;
    /// The texts as the item had them when shown or last written, against
    /// which edits are detected.
    wxString loadedName_;
    wxString loadedDescription_;
    bool readOnly_ = false;
    ItemDialogHost* dialogHost_ = nullptr;
    PermissionChecker* checker_ = nullptr;
    TreeNodeData* node_ = nullptr;
    KZTreeCtrl* tree_ = nullptr;
};
