// The controller's editor pages: finding the ruler of a page, retitling
// pages and saving a ruler's values.
#include "views/ModelController.h"

#include "model/Measurement.h"
#include "model/Model.h"
#include "views/RulerView.h"
#include "views/ViewTexts.h"

#include <wx/aui/auibook.h>

namespace {
// A page is a ruler or holds one among its children (the editor pane).
RulerView* FindRuler(wxWindow* window) {
    if (!window)
        return nullptr;
    if (auto* ruler = wxDynamicCast(window, RulerView))
        return ruler;
    for (wxWindow* child : window->GetChildren())
        if (RulerView* ruler = FindRuler(child))
            return ruler;
    return nullptr;
}
} // namespace

RulerView* ModelController::GetEditorAt(size_t index) const {
    if (!notebook_ || index >= notebook_->GetPageCount())
        return nullptr;
    return FindRuler(notebook_->GetPage(index));
}

RulerView* ModelController::GetCurrentEditor() const {
    if (!notebook_ || notebook_->GetSelection() < 0)
        return nullptr;
    return GetEditorAt(static_cast<size_t>(notebook_->GetSelection()));
}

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
    const int index = FindEditorIndex(measurement);
    if (index < 0)
        return;
    notebook_->SetPageText(static_cast<size_t>(index), measurement->GetLongName(true));
    notebook_->Refresh();
}

bool ModelController::SaveMeasurement(Measurement* measurement) {
    if (!model_ || !measurement)
        return false;
    if (!model_->SaveMeasurementValues(measurement)) {
        ReportModelError();
        return false;
    }
    Log(wxString::Format(UiTexts::LogItemSaved, measurement->GetKindName(), measurement->GetName()));
    return true;
}
