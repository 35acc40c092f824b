// The editor pages of the main window: one ruler page per open rating or
// weighting, kept true to the model.
#pragma once

#include "model/ItemKinds.h"
#include "model/ModelObserver.h"

#include <wx/string.h>

#include <vector>

class Criterion;
class ItemCommands;
class Measurement;
class Model;
class ModelItem;
class OutputSink;
class RulerView;
class UndoKeeper;
class wxAuiNotebook;
class wxImageList;
class wxMenu;
class wxMenuBar;
class wxWindow;

/// Opens, finds, retitles and closes the ruler pages of the content
/// notebook, and follows the model: a removed ruler's page closes (with its
/// criterion, or when the model removes it on the side), a renamed ruler or
/// criterion retitles its pages, reference rating changes reach the side
/// panels' lists, and a reload reopens each page on its ruler anew or closes
/// it. The rulers follow the model themselves for the items they place.
class EditorPages : public ModelObserver {
public:
    EditorPages();
    ~EditorPages();

    EditorPages(const EditorPages&) = delete;
    EditorPages& operator=(const EditorPages&) = delete;

    /// Follows the model (none stops following).
    void SetModel(Model* model);
    Model* GetModel() const { return model_; }
    void SetNotebook(wxAuiNotebook* notebook) { notebook_ = notebook; }
    wxAuiNotebook* GetNotebook() const { return notebook_; }
    /// The window whose menu bar lends the rulers the Ruler menu.
    void SetFrame(wxWindow* frame) { frame_ = frame; }
    void SetCommands(ItemCommands* commands) { commands_ = commands; }
    void SetUndoKeeper(UndoKeeper* keeper) { undo_ = keeper; }
    void SetOutputSink(OutputSink* sink) { sink_ = sink; }
    /// The item icons the page tabs and side panels show.
    void SetItemIcons(wxImageList* icons) { icons_ = icons; }

    size_t GetPageCount() const;
    /// The ruler of a page; none out of range or without a notebook.
    RulerView* GetEditorAt(size_t index) const;
    RulerView* GetCurrentEditor() const;
    /// The first page whose ruler edits the measurement, else -1.
    int FindEditorIndex(const Measurement* measurement) const;
    /// The measurement's page takes its long name again.
    void UpdatePageTitle(Measurement* measurement);
    /// Loads the measurement's values; with show its page is opened, or
    /// selected when it is open already. Without select a new page opens
    /// behind the current one.
    bool OpenEditor(Measurement* measurement, bool show, bool select = true);
    /// Deletes the measurement's page; false when none shows it.
    bool CloseEditor(Measurement* measurement);
    /// The pages of the criterion's measurements and of its whole subtree.
    void CloseCriterionEditors(Criterion* criterion);
    /// The selected page's side panel reloads its reference ratings.
    void RefreshReferencePanel();
    /// Reloads the open rulers of other decision makers from the store.
    void ReloadForeignRulers();
    /// The Ruler menu of a menu bar, trimmed or not, by an entry it always
    /// keeps; none without a bar or such a menu.
    static wxMenu* FindRulerMenu(const wxMenuBar* bar);

    // ---- ModelObserver ----
    void ItemAdded(ModelItem* item) override;
    void ItemRemoving(ModelItem* item) override;
    void ItemChanged(ModelItem* item) override;
    void ModelReloading() override;
    void ModelReloaded() override;
    /// Every page goes while its ruler's items still live.
    void ModelClosing() override;
    /// The open pages and their rulers' unsaved edits are kept: a take-back
    /// reopens the pages open before the change, edits and all.
    void ChangeUnitBeginning() override;
    void ChangeUnitEnded() override;

private:
    /// What identifies a page's ruler across a reload.
    struct PageKey {
        int id;
        ModelItemKind kind;
        bool selected;
    };
    /// A page open when a change unit began, with its ruler's values when
    /// they were edited and not saved.
    struct KeptPage;
    /// Every open page in order; with edits, the unsaved values too.
    std::vector<KeptPage> KeepPages(bool withEdits) const;
    /// Every side panel's reference list is read again.
    void RefreshReferenceLists();
    /// The Ruler menu of the frame's menu bar, found by its command ids.
    wxMenu* RulerMenu() const;
    Measurement* FindLoadedMeasurement(int id, ModelItemKind kind) const;

    Model* model_ = nullptr;
    wxAuiNotebook* notebook_ = nullptr;
    wxWindow* frame_ = nullptr;
    ItemCommands* commands_ = nullptr;
    UndoKeeper* undo_ = nullptr;
    OutputSink* sink_ = nullptr;
    wxImageList* icons_ = nullptr;
    std::vector<KeptPage> reloading_;
    std::vector<KeptPage> unitPages_;
    bool inUnit_ = false;
};
