#include "model/ModelChangeUnit.h"

#include "model/Model.h"
#include "storage/DBConnection.h"

#include <wx/log.h>

namespace {

// Inside an open transaction (another unit's, say) a unit could neither
// commit on its own nor take back without reloading, and with it closing
// the connection, under the outer one: it does not begin there.
DBConnection* FreeConnection(Model* model) {
    DBConnection* connection = model->GetStore().GetDatabase().GetConnection();
    return StoreTransaction::IsOpen(connection) ? nullptr : connection;
}

} // namespace

ModelChangeUnit::ModelChangeUnit(Model* model)
    : model_(model), wasModified_(model->IsModified()), wasStale_(model->IsWeightsStale()),
      unit_(FreeConnection(model)), state_(unit_.IsActive() ? State::Open : State::NotBegun) {
    if (state_ == State::Open)
        model_->Announce(&ModelObserver::ChangeUnitBeginning);
}

ModelChangeUnit::~ModelChangeUnit() {
    if (state_ != State::Open)
        return;
    // A destructor that threw would end the program.
    try {
        TakeBack();
    } catch (...) {
        wxLogTrace(kSqlTraceMask, "a change unit could not be taken back at its end");
    }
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
