// The controller's editor pages: finding the ruler of a page, retitling
// pages and saving a ruler's values.
#include "views/ModelController.h"

#include "model/Measurement.h"
#include "model/Model.h"
#include "model/Criterion.h"
#include "views/KZTreeCtrl.h"
#include "views/MeasurementEditorPane.h"
#include "views/RatingRulerView.h"
#include "views/RulerSidePanel.h"
#include "views/RulerView.h"
#include "views/ViewTexts.h"
#include "views/WeightingRulerView.h"

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

namespace {
// A page is a ruler or holds one among its children (the editor pane).
RulerView* FindRuler(wxWindow* window) {
    // A null window ends the search with null, so a missing page simply yields no ruler.
    if (!window)
        return nullptr;
    // The window itself is tried first; otherwise its children are searched depth-first and the
    // first ruler found in child order is returned.
    if (auto* ruler = dynamic_cast<RulerView*>(window))
        return ruler;
    for (wxWindow* child : window->GetChildren())
        if (RulerView* ruler = FindRuler(child))
            return ruler;
    return nullptr;
}
} // namespace

RulerView* ModelController::GetEditorAt(size_t index) const {
    // An index at or past the page count returns null instead of asking the notebook for a page it
    // does not have.
    if (!notebook_ || index >= notebook_->GetPageCount())
        return nullptr;
    return FindRuler(notebook_->GetPage(index));
}

RulerView* ModelController::GetCurrentEditor() const {
    // GetSelection is negative when no page is selected; that case returns null before the cast to
    // size_t could turn it into a huge index.
    if (!notebook_ || notebook_->GetSelection() < 0)
        return nullptr;
    return GetEditorAt(static_cast<size_t>(notebook_->GetSelection()));
}

// Pages are compared by the ruler's measurement pointer, not by name, walking every page in order;
// -1 means no notebook, a null measurement, or no open page for it.
int ModelController::FindEditorIndex(const Measurement* measurement) const {
    if (!notebook_ || !measurement)
        return -1;
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
        const RulerView* ruler = GetEditorAt(i);
        if (ruler && ruler->GetMeasurement() == measurement)
            return static_cast<int>(i);
    }
    return -1;
}

void ModelController::UpdateEditorTitle(Measurement* measurement) {
    UpdatePageTitle(measurement);
}

void ModelController::UpdatePageTitle(Measurement* measurement) {
    // A measurement without an open page is skipped silently, so callers may retitle any
    // measurement.
    const int index = FindEditorIndex(measurement);
    if (index < 0)
        return;
    // The title is the long name with the same argument OpenEditor uses for a new page, so a
    // retitled page matches a freshly opened one.
    notebook_->SetPageText(static_cast<size_t>(index), measurement->GetLongName(true));
    notebook_->Refresh();
}

bool ModelController::SaveMeasurement(Measurement* measurement) {
    // Missing model or measurement returns false without a report; only a failed store write shows
    // the model's last error.
    if (!model_ || !measurement)
        return false;
    if (!model_->SaveMeasurementValues(measurement)) {
        ReportModelError();
        return false;
    }
    Log(wxString::Format(UiTexts::LogItemSaved, measurement->GetKindName(), measurement->GetName()));
    return true;
}

// ---- opening and closing pages ----

bool ModelController::OpenEditor(Measurement* measurement, bool show) {
    if (!model_ || !measurement)
        return false;
    // Positions are loaded even when show is false, so this also serves as a plain load; the
    // outcome is read from the model's last error, not from a return value.
    model_->LoadPositions(measurement);
    if (model_->GetLastError() != ModelErrorNone) {
        ReportModelError();
        return false;
    }
    if (!show || !notebook_)
        return true;
    // A measurement that already has a page gets that page selected instead of a second page, and
    // the side panel of the now current page is refreshed.
    const int existing = FindEditorIndex(measurement);
    if (existing >= 0) {
        notebook_->SetSelection(static_cast<size_t>(existing));
        RefreshReferencePanel();
        return true;
    }
    wxImageList* icons = ItemIconList();
    wxMenu* rulerMenu = RulerMenu();
    auto* pane = new MeasurementEditorPane(notebook_, frame_);
    auto* panel = new RulerSidePanel(pane, frame_, model_->GetReferenceRatings(), icons);
    RulerView* ruler = nullptr;
    // Image 8 is the default for every kind but ratings, which pick 14, 6 or 5 by whether the
    // measurement is a reference or read-only.
    int image = 8;
    // Ratings get a rating ruler, criteria weightings a weighting ruler without the decision
    // makers, and any other kind a weighting ruler given the model's decision makers.
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            ruler = new RatingRulerView(pane, rulerMenu, false);
            image = measurement->IsReference() ? 14 : (measurement->IsReadOnly() ? 6 : 5);
            break;
        case MeasurementCriteriaWeighting:
            ruler = new WeightingRulerView(pane, rulerMenu, nullptr);
            break;
        default:
            ruler = new WeightingRulerView(pane, rulerMenu, &model_->GetDecisionMakers());
            break;
    }
    // The ruler is given the model, its measurement and this controller as owner before the pane
    // takes it and the side panel as its windows.
    ruler->SetModel(model_);
    ruler->SetMeasurement(measurement);
    ruler->SetOwner(this);
    pane->SetWindows(ruler, panel);
    wxBitmap bitmap;
    // The bitmap stays empty when there is no icon list or the chosen index lies beyond its
    // images.
    if (icons && image < icons->GetImageCount())
        bitmap = icons->GetBitmap(image);
    // The true argument makes the new page the selected one.
    notebook_->AddPage(pane, measurement->GetLongName(true), true, bitmap);
    return true;
}

bool ModelController::CloseEditor(Measurement* measurement) {
    const int index = FindEditorIndex(measurement);
    if (index < 0)
        return false;
    // False when the measurement has no open page; otherwise whatever the notebook's DeletePage
    // reports.
    return notebook_->DeletePage(static_cast<size_t>(index));
}

void ModelController::CloseCriterionEditors(Criterion* criterion) {
    if (!criterion)
        return;
    // Measurements of this criterion are closed first, then every descendant's by recursion; ones
    // without a page are skipped by CloseEditor.
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        CloseEditor(criterion->GetMeasurement(i));
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        CloseCriterionEditors(criterion->GetChild(i));
}

void ModelController::RefreshReferencePanel() {
    if (!notebook_ || notebook_->GetSelection() < 0)
        return;
    // wxDynamicCast yields null when the selected page is not an editor pane, so such pages are
    // left alone.
    auto* pane =
        wxDynamicCast(notebook_->GetPage(static_cast<size_t>(notebook_->GetSelection())), MeasurementEditorPane);
    if (pane && pane->GetSidePanel())
        pane->GetSidePanel()->RefreshReferenceList();
}

bool ModelController::RefreshItemInCurrentEditor(MeasurementKind measurementKind, const wxString& itemName) {
    RulerView* editor = GetCurrentEditor();
    // Only an editor of the same kind that holds a position named itemName is notified; in every
    // other case nothing is touched and false is returned.
    if (!editor || editor->GetMeasurementKind() != measurementKind || !editor->FindPositionByName(itemName))
        return false;
    editor->NotifyPositionsChanged();
    return true;
}

wxImageList* ModelController::ItemIconList() const {
    // The tree's image list is preferred; itemIcons_ is the fallback and may itself be null.
    if (tree_ && tree_->GetImageList())
        return tree_->GetImageList();
    return itemIcons_;
}

wxMenu* ModelController::RulerMenu() const {
    auto* frame = wxDynamicCast(frame_, wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    // The ruler menu is the menu bar's fourth menu, index 3; null when frame_ is not a wxFrame,
    // has no menu bar, or has three menus or fewer.
    return bar && bar->GetMenuCount() > 3 ? bar->GetMenu(3) : nullptr;
}

// ---- re-reading from the store ----

bool ModelController::RefreshFromStore() {
    // The criterion tree is refreshed first; any failure there returns before a single page is
    // touched.
    if (!model_ || !RefreshCriterionMeasurements(model_->GetRootCriterion()))
        return false;
    if (!notebook_)
        return true;
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
        RulerView* editor = GetEditorAt(i);
        Measurement* measurement = editor ? editor->GetMeasurement() : nullptr;
        // Pages without a ruler or measurement, and measurements the model reports as its own, are
        // skipped; only the others are re-read.
        if (!measurement || model_->IsOwnMeasurement(measurement))
            continue;
        // The ruler points at the positions the unload deletes: it lets go
        // of them first.
        editor->ForgetPositions();
        measurement->Unload();
        model_->LoadPositions(measurement);
        editor->ReloadMeasurement();
    }
    return true;
}

bool ModelController::RefreshCriterionMeasurements(Criterion* criterion) {
    // An error left by an earlier step stops the walk at every level, so one failure anywhere ends
    // the whole refresh.
    if (!model_ || !criterion || !tree_ || model_->GetLastError() != ModelErrorNone)
        return false;
    // Children are refreshed before their parent, depth-first, and the first failing child aborts
    // the rest.
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (!RefreshCriterionMeasurements(criterion->GetChild(i)))
            return false;
    MeasurementArray added;
    MeasurementArray removed;
    if (!model_->RefreshMeasurements(criterion, &added, &removed))
        return false;
    // Measurements kept from before get new tree labels and page titles, again skipping the
    // model's own.
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (measurement && !model_->IsOwnMeasurement(measurement)) {
            Relabel(measurement);
            UpdatePageTitle(measurement);
        }
    }
    size_t inserted = 0;
    bool allInserted = true;
    // Each added measurement joins the criterion before its tree node is made; when the node fails
    // it is taken out again and the loop stops with inserted at its index.
    for (; inserted < added.GetCount(); ++inserted) {
        Measurement* measurement = added.Item(inserted);
        criterion->AddMeasurement(measurement);
        if (!InsertMeasurementNode(measurement, false)) {
            criterion->RemoveMeasurement(measurement);
            allInserted = false;
            break;
        }
    }
    if (allInserted) {
        // Removals run only after every addition succeeded; each one's page and tree node go
        // before the measurement is deleted.
        for (Measurement* measurement : removed) {
            CloseEditor(measurement);
            criterion->RemoveMeasurement(measurement);
            RemoveTreeNode(measurement->GetTreeItemId(), false);
            delete measurement;
        }
    }
    // Those that never made it into the tree.
    for (size_t i = inserted; i < added.GetCount(); ++i)
        delete added.Item(i);
    // After a failed insertion the failed and untried additions have been deleted by the loop
    // starting at inserted, and the removed measurements were not processed.
    return allInserted;
}
