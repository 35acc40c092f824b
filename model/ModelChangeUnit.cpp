#include "model/ModelChangeUnit.h"

#include "model/Model.h"

ModelChangeUnit::ModelChangeUnit(Model* model)
    : model_(model), wasModified_(model->IsModified()), wasStale_(model->IsWeightsStale()),
      unit_(model->GetStore().GetDatabase().GetConnection()) {}

bool ModelChangeUnit::TakeBack() {
    unit_.Rollback();
    const bool restored = model_->Reload();
    model_->SetModified(wasModified_);
    model_->SetWeightsStale(wasStale_);
    return restored;
}
