#include "views/rulers/EditorPages.h"

#include "dialogs/ProgressShower.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/shared/ItemIcons.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/commands/OutputSink.h"
#include "views/rulers/RatingRulerView.h"
#include "views/rulers/RulerCommandIds.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/rulers/WeightingRulerView.h"

#include <wx/aui/auibook.h>
#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <optional>

namespace {
// A page is a ruler or holds one among its children (the editor pane).
RulerView* FindRuler(wxWindow* window) {
    if (!window)
        return nullptr;
    if (auto* ruler = dynamic_cast<RulerView*>(window))
        return ruler;
    for (wxWindow* child : window->GetChildren())
        if (RulerView* ruler = FindRuler(child))
            return ruler;
    return nullptr;
}

bool IsWithin(const Criterion* criterion, const Criterion* ancestor) {
    for (; criterion; criterion = criterion->GetParent())
        if (criterion == ancestor)
            return true;
    return false;
}

Measurement* FindIn(Model& model, Criterion* criterion, int id, ModelItemKind kind) {
    if (!criterion)
        return nullptr;
    // A reload leaves only the root loaded: the rest is read as the search
    // goes.
    if (!criterion->IsLoaded())
        model.LoadCriterion(criterion);
    if (!criterion->IsLoaded())
        return nullptr;
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (measurement && measurement->GetID() == id && measurement->GetItemKind() == kind)
            return measurement;
    }
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (Measurement* found = FindIn(model, criterion->GetChild(i), id, kind))
            return found;
    return nullptr;
}
} // namespace

struct EditorPages::KeptPage {
    PageKey key;
    bool modified;
    std::vector<RulerView::PlacedValue> values;
};

EditorPages::EditorPages() = default;

EditorPages::~EditorPages() {
    SetModel(nullptr);
}

void EditorPages::SetModel(Model* model) {
    if (model_ == model)
        return;
    if (model_)
        model_->RemoveObserver(this);
    model_ = model;
    if (model_)
        model_->AddObserver(this);
}

size_t EditorPages::GetPageCount() const {
    return notebook_ ? notebook_->GetPageCount() : 0;
}

RulerView* EditorPages::GetEditorAt(size_t index) const {
    if (!notebook_ || index >= notebook_->GetPageCount())
        return nullptr;
    return FindRuler(notebook_->GetPage(index));
}

RulerView* EditorPages::GetCurrentEditor() const {
    if (!notebook_ || notebook_->GetSelection() < 0)
        return nullptr;
    return GetEditorAt(static_cast<size_t>(notebook_->GetSelection()));
}

int EditorPages::FindEditorIndex(const Measurement* measurement) const {
    if (!notebook_ || !measurement)
        return -1;
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
        const RulerView* ruler = GetEditorAt(i);
        if (ruler && ruler->GetMeasurement() == measurement)
            return static_cast<int>(i);
    }
    return -1;
}

void EditorPages::UpdatePageTitle(Measurement* measurement) {
    const int index = FindEditorIndex(measurement);
    if (index >= 0)
        GetEditorAt(static_cast<size_t>(index))->ShowTitle();
}

// ---- opening and closing pages ----

bool EditorPages::OpenEditor(Measurement* measurement, bool show, bool select) {
    if (!model_ || !measurement)
        return false;
    // A ruler of many thousands of items takes a while to read and lay out:
    // past a moment, a dialog keeps the windows painted between the parts.
    std::optional<ProgressShower> shower;
    ProgressShower& progress = shower.emplace(frame_, wxString::Format(_("Opening '%s'..."), measurement->GetName()));
    model_->LoadPositions(measurement, [&progress] { progress.Pulse(); });
    progress.Pulse();
    if (model_->GetLastError() != ModelErrorNone) {
        // Gone before the report, which may read the copy again under a
        // progress of its own and then show a box.
        shower.reset();
        if (sink_)
            sink_->ReportModelError();
        return false;
    }
    if (!show || !notebook_)
        return true;
    const int existing = FindEditorIndex(measurement);
    if (existing >= 0) {
        // Selecting the page that shows already hands the keyboard to the
        // notebook's tab strip, which draws it as a faint box and passes
        // no typing on: the ruler takes it, as on a page just opened.
        notebook_->SetSelection(static_cast<size_t>(existing));
        RefreshReferencePanel();
        shower.reset();
        if (select)
            GetEditorAt(static_cast<size_t>(existing))->SetFocus();
        return true;
    }
    wxMenu* rulerMenu = RulerMenu();
    auto* pane = new MeasurementEditorPane(notebook_, frame_);
    // Nothing of the page is painted, nor its names laid out, before it has
    // its size in the notebook.
    pane->Hide();
    auto* panel = new RulerSidePanel(pane, frame_, model_->GetReferenceRatings(), icons_);
    RulerView* ruler = nullptr;
    ItemIcon icon = ItemIcon::Weighting;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            ruler = new RatingRulerView(pane, rulerMenu, false);
            icon = measurement->IsReference()  ? ItemIcon::ReferenceRating
                   : measurement->IsReadOnly() ? ItemIcon::ReadOnlyRating
                                               : ItemIcon::Rating;
            break;
        case MeasurementCriteriaWeighting:
            ruler = new WeightingRulerView(pane, rulerMenu, nullptr);
            break;
        default:
            ruler = new WeightingRulerView(pane, rulerMenu, &model_->GetDecisionMakers());
            break;
    }
    ruler->SetModel(model_);
    ruler->SetUndoKeeper(undo_);
    ruler->SetMeasurement(measurement);
    ruler->SetOwner(commands_);
    progress.Pulse();
    // Measuring a hundred thousand names takes a while the first time:
    // measured here, the progress keeps the windows painted meanwhile.
    ruler->MeasureLabels([&progress] { progress.Pulse(); });
    pane->SetWindows(ruler, panel, [&progress] { progress.Pulse(); });
    progress.Pulse();
    // The tab takes the picture as a bundle so it is drawn at the screen's scale.
    wxBitmapBundle bitmap;
    if (icons_ && IconIndex(icon) < icons_->GetImageCount())
        bitmap = ItemIconBundle(icon);
    notebook_->AddPage(pane, measurement->GetLongName(true), select, bitmap);
    // More room shows more rows of names, which ask for more room: settled
    // here, before the first paint, rather than one paint per step. Each
    // step lays out every name once: the page is hidden again meanwhile, so
    // that the progress's updates between the steps do not paint it.
    const bool shown = pane->IsShown();
    if (shown)
        pane->Hide();
    progress.Pulse();
    for (int step = 0; step < 4 && pane->FitRulerToNames(); ++step)
        progress.Pulse();
    if (shown)
        pane->Show();
    // A page opened to work on has the keyboard on its ruler, whatever the
    // notebook did with it: GTK drops it from the page hidden above, and
    // refuses it to a control of a window disabled under the progress. So
    // it is asked for once the progress has gone, the window enabled again.
    // GTK then keeps the ruler as the window's control, whether or not the
    // window manager has given the window the keyboard yet: keys typed
    // meanwhile wait for the page rather than go to the tree or nowhere.
    shower.reset();
    if (select)
        ruler->SetFocus();
    return true;
}

bool EditorPages::CloseEditor(Measurement* measurement) {
    const int index = FindEditorIndex(measurement);
    if (index < 0)
        return false;
    return notebook_->DeletePage(static_cast<size_t>(index));
}

void EditorPages::CloseCriterionEditors(Criterion* criterion) {
    if (!criterion || !notebook_)
        return;
    // Every page under the criterion, whether or not its ruler is still
    // listed there: the model may have taken it off already.
    for (size_t i = notebook_->GetPageCount(); i-- > 0;) {
        const RulerView* ruler = GetEditorAt(i);
        const Measurement* measurement = ruler ? ruler->GetMeasurement() : nullptr;
        if (measurement && IsWithin(measurement->GetCriterion(), criterion))
            notebook_->DeletePage(i);
    }
}

void EditorPages::RefreshReferencePanel() {
    if (!notebook_ || notebook_->GetSelection() < 0)
        return;
    auto* pane =
        dynamic_cast<MeasurementEditorPane*>(notebook_->GetPage(static_cast<size_t>(notebook_->GetSelection())));
    if (pane && pane->GetSidePanel())
        pane->GetSidePanel()->RefreshReferenceList();
}

void EditorPages::RefreshReferenceLists() {
    for (size_t i = 0; i < GetPageCount(); ++i) {
        auto* pane = dynamic_cast<MeasurementEditorPane*>(notebook_->GetPage(i));
        if (pane && pane->GetSidePanel())
            pane->GetSidePanel()->RefreshReferenceList();
    }
}

void EditorPages::ReloadForeignRulers() {
    if (!model_)
        return;
    for (size_t i = 0; i < GetPageCount(); ++i) {
        RulerView* editor = GetEditorAt(i);
        Measurement* measurement = editor ? editor->GetMeasurement() : nullptr;
        if (!measurement || model_->IsOwnMeasurement(measurement))
            continue;
        // The ruler points at the positions the unload deletes: it lets go
        // of them first.
        editor->ForgetPositions();
        measurement->Unload();
        model_->LoadPositions(measurement);
        editor->ReloadMeasurement();
    }
}

wxMenu* EditorPages::FindRulerMenu(const wxMenuBar* bar) {
    // Expand is an entry every edition keeps: the trimming takes out Save
    // Ruler and Add Decision Maker, so they cannot name the menu.
    wxMenu* menu = nullptr;
    if (bar)
        bar->FindItem(RulerCommandIds::Expand, &menu);
    return menu;
}

wxMenu* EditorPages::RulerMenu() const {
    auto* frame = dynamic_cast<wxFrame*>(frame_);
    return FindRulerMenu(frame ? frame->GetMenuBar() : nullptr);
}

Measurement* EditorPages::FindLoadedMeasurement(int id, ModelItemKind kind) const {
    if (!model_)
        return nullptr;
    if (kind == ItemKindReferenceRating) {
        Measurement* found = FindMeasurementByID(model_->GetReferenceRatings(), id);
        return found && found->GetItemKind() == kind ? found : nullptr;
    }
    return FindIn(*model_, model_->GetRootCriterion(), id, kind);
}

// ---- following the model ----

void EditorPages::ItemAdded(ModelItem* item) {
    if (item && item->GetItemKind() == ItemKindReferenceRating)
        RefreshReferenceLists();
}

void EditorPages::ItemRemoving(ModelItem* item) {
    if (!item)
        return;
    const ModelItemKind kind = item->GetItemKind();
    if (kind == ItemKindCriterion) {
        CloseCriterionEditors(static_cast<Criterion*>(item));
    } else if (IsMeasurementKind(kind)) {
        // An unsaved edit cannot be stored any more: the ruler is gone.
        while (CloseEditor(static_cast<Measurement*>(item))) {
        }
        if (kind == ItemKindReferenceRating)
            RefreshReferenceLists();
    }
}

void EditorPages::ItemChanged(ModelItem* item) {
    if (!item)
        return;
    const ModelItemKind kind = item->GetItemKind();
    if (IsMeasurementKind(kind)) {
        UpdatePageTitle(static_cast<Measurement*>(item));
        if (kind == ItemKindReferenceRating)
            RefreshReferenceLists();
        return;
    }
    if (kind == ItemKindCriterion) {
        // The long names of its rulers carry the criterion's name.
        for (size_t i = 0; i < GetPageCount(); ++i)
            if (RulerView* ruler = GetEditorAt(i);
                ruler && ruler->GetMeasurement() && ruler->GetMeasurement()->GetCriterion() == item)
                UpdatePageTitle(ruler->GetMeasurement());
    }
}

std::vector<EditorPages::KeptPage> EditorPages::KeepPages(bool withEdits) const {
    std::vector<KeptPage> pages;
    if (!notebook_)
        return pages;
    const int selection = notebook_->GetSelection();
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
        const RulerView* ruler = GetEditorAt(i);
        const Measurement* measurement = ruler ? ruler->GetMeasurement() : nullptr;
        if (!measurement)
            continue;
        KeptPage page{{measurement->GetID(), measurement->GetItemKind(), static_cast<int>(i) == selection}, false, {}};
        if (withEdits && ruler->IsModified()) {
            page.modified = true;
            page.values = ruler->GetPlacedValues();
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

void EditorPages::ModelReloading() {
    reloading_ = KeepPages(false);
    if (!notebook_)
        return;
    // The rulers point at items that are about to go. The selected page
    // goes last, so that no other page becomes current on the way (the
    // window would select its node in the tree).
    for (size_t i = notebook_->GetPageCount(); i-- > 0;)
        if (static_cast<int>(i) != notebook_->GetSelection())
            notebook_->DeletePage(i);
    notebook_->DeleteAllPages();
}

void EditorPages::ChangeUnitBeginning() {
    // Units never nest: one begins only outside any transaction.
    inUnit_ = true;
    unitPages_ = KeepPages(true);
}

void EditorPages::ChangeUnitEnded() {
    inUnit_ = false;
    unitPages_.clear();
}

void EditorPages::ModelClosing() {
    if (notebook_ && notebook_->GetPageCount() > 0)
        notebook_->DeleteAllPages();
}

void EditorPages::ModelReloaded() {
    // A change taken back reopens the pages as they were before it began:
    // a page it closed on the way comes back, and no edit is lost.
    std::vector<KeptPage> pages = std::move(inUnit_ ? unitPages_ : reloading_);
    unitPages_.clear();
    reloading_.clear();
    Measurement* selected = nullptr;
    for (const KeptPage& page : pages) {
        Measurement* measurement = FindLoadedMeasurement(page.key.id, page.key.kind);
        if (!measurement || !OpenEditor(measurement, true, false))
            continue;
        if (page.modified)
            if (RulerView* ruler = GetEditorAt(static_cast<size_t>(FindEditorIndex(measurement))))
                ruler->PutPlacedValues(page.values);
        if (page.key.selected)
            selected = measurement;
    }
    if (!selected && notebook_ && notebook_->GetPageCount() > 0)
        selected = GetEditorAt(0)->GetMeasurement();
    if (selected && notebook_ && FindEditorIndex(selected) >= 0)
        notebook_->SetSelection(static_cast<size_t>(FindEditorIndex(selected)));
}
