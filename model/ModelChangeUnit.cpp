#include "model/ModelChangeUnit.h"

#include "model/Model.h"

ModelChangeUnit::ModelChangeUnit(Model* model)
    : model_(model), wasModified_(model->IsModified()), wasStale_(model->IsWeightsStale()),
      unit_(model->GetStore().GetDatabase().GetConnection()), state_(unit_.IsActive() ? State::Open : State::NotBegun) {
    if (state_ == State::Open)
        model_->Announce(&ModelObserver::ChangeUnitBeginning);
}

ModelChangeUnit::~ModelChangeUnit() {
    if (state_ == State::Open)
        TakeBack();
}

bool ModelChangeUnit::Commit() {
    if (state_ != State::Open || !unit_.Commit())
        return false;
    End(State::Kept);
    return true;
}

bool ModelChangeUnit::TakeBack() {
    if (state_ == State::NotBegun)
        return true;
    if (state_ != State::Open)
        return state_ == State::TakenBack;
    unit_.Rollback();
    const bool restored = model_->Reload();
    model_->SetModified(wasModified_);
    model_->SetWeightsStale(wasStale_);
    End(State::TakenBack);
    return restored;
}

void ModelChangeUnit::End(State state) {
    state_ = state;
    model_->Announce(&ModelObserver::ChangeUnitEnded);
}
