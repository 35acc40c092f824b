// Small models for the solving side, built through the Model itself in a
// file of the test's folder, and a recorder of what goes to the log.
#pragma once

#include "TestEnvironment.h"
#include "WxPrinters.h"
#include "model/Model.h"
#include "model/ItemCommandsInterface.h"
#include "storage/DBConnection.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace solvetest {

/// An open model in a fresh file named after the running test. Items are
/// made as the model owner ("Default User") makes them.
class TestModel {
public:
    /// listener (when given) hears the database open, as the bridge does.
    explicit TestModel(DBLoginListener* listener = nullptr, const wxString& name = wxString()) {
        const wxString base =
            name.empty() ? wxString(::testing::UnitTest::GetInstance()->current_test_info()->name()) : name;
        path_ = testenv::TempDir() + wxS("/") + base + wxS(".orvex");
        if (wxFileExists(path_))
            wxRemoveFile(path_);
        model_ = std::make_unique<Model>();
        if (listener)
            model_->GetLoginListeners().AddLoginListener(listener);
        EXPECT_EQ(0, model_->Open(path_));
        if (Root())
            model_->LoadCriterion(Root());
    }

    /// Opens the file afresh in a new Model: nothing below the root loaded.
    void Reopen() {
        model_ = std::make_unique<Model>();
        EXPECT_EQ(0, model_->Open(path_));
    }

    Model& Get() { return *model_; }
    Model* operator->() { return model_.get(); }
    Criterion* Root() { return model_->GetRootCriterion(); }
    const wxString& Path() const { return path_; }

    Alternative* AddAlternative(const wxString& name) {
        Alternative* alternative = model_->CreateAlternative(name, wxString(), false);
        EXPECT_NE(nullptr, alternative) << name;
        return alternative;
    }

    Criterion* AddCriterion(Criterion* parent, const wxString& name) {
        Criterion* criterion = model_->CreateCriterion(parent, name, wxString());
        EXPECT_NE(nullptr, criterion) << name;
        if (criterion)
            model_->LoadCriterion(criterion);
        return criterion;
    }

    /// A model owner, whom every owner sees.
    DecisionMaker* AddDecisionMaker(const wxString& name) {
        ModelError code = ModelErrorNone;
        DecisionMaker* decisionMaker = model_->GetDecisionMakers().AddDecisionMaker(&code, name, wxString(), wxString(),
                                                                                    StoredType(Role::ModelOwner));
        EXPECT_NE(nullptr, decisionMaker) << name;
        return decisionMaker;
    }

    DecisionMaker* Owner() { return &model_->GetCurrentUser(); }

    /// A ruler with its values saved: a rating of alternatives on a leaf, or
    /// a criteria weighting of a criterion's children.
    Measurement* Ruler(Criterion* criterion, DecisionMaker* decisionMaker, const wxString& name,
                       std::initializer_list<std::pair<ModelItem*, double>> values, bool weighting = false) {
        Measurement* ruler = model_->CreateMeasurement(criterion, name, wxString(),
                                                       weighting ? MeasurementCriteriaWeighting : MeasurementRating,
                                                       false, decisionMaker);
        EXPECT_NE(nullptr, ruler) << name;
        if (!ruler)
            return nullptr;
        for (const auto& [item, value] : values)
            ruler->AddPosition(new Position(item, value));
        EXPECT_TRUE(model_->SaveMeasurementValues(ruler)) << name;
        return ruler;
    }

    void Exec(const wxString& sql) {
        DBConnection* connection = model_->GetStore().GetDatabase().GetConnection();
        ASSERT_TRUE(connection->ExecSql(sql)) << sql;
        connection->CommitTrans();
    }

private:
    wxString path_;
    std::unique_ptr<Model> model_;
};

/// The lines of a message list, for comparisons with readable failures.
inline std::vector<wxString> Lines(const wxArrayString& messages) {
    return std::vector<wxString>(messages.begin(), messages.end());
}

/// The controller's criterion loading, as the main window's controller
/// does it; every other command is refused.
class LoadingController : public ItemCommandsInterface {
public:
    explicit LoadingController(Model* model) : model_(model) {}
    void SetModel(Model* model) { model_ = model; }
    bool LoadCriterion(Criterion* criterion, bool) override {
        if (!model_ || !criterion)
            return false;
        if (!criterion->IsLoaded())
            model_->LoadCriterion(criterion);
        return model_->GetLastError() == 0;
    }
    bool NewAlternative(Alternative*, Alternative**) override { return false; }
    bool NewMeasurement(MeasurementKind, Criterion*, Measurement*, Measurement**) override { return false; }
    bool NewCriterion(Criterion*, Criterion*, Criterion**) override { return false; }
    bool DeleteItem(ModelItem*, bool) override { return false; }
    bool CheckNewMeasurement(Criterion*, ModelItemKind, int, bool) override { return false; }
    void ClearUndo() override {}

private:
    Model* model_;
};

/// Collects every message logged while it is the active target.
class RecordingLog : public wxLog {
public:
    RecordingLog() { previous_ = wxLog::SetActiveTarget(this); }
    ~RecordingLog() override { wxLog::SetActiveTarget(previous_); }

    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        messages.push_back(message);
    }

private:
    wxLog* previous_ = nullptr;
};

} // namespace solvetest
