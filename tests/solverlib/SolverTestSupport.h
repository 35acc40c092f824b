// Small model files built through the storage layer, and the solver library
// loaded the way the program loads it.
#pragma once

#include <cmath>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "TestEnvironment.h"
#include "solverlib/VLMInterface.h"
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/SchemaTables.h"

namespace solvertest {

/// A model file in the test's temporary folder, opened through a DBManager
/// with its eleven tables, and filled through the schema table objects.
class TestModel {
public:
    // Builds "<name>.orvex" in the test's temporary folder, so two models alive in one test need
    // different names; the fixture's model takes "model" and the looping tests use numbered names.
    // Open and schema failures are recorded with EXPECT, so the test carries on.
    explicit TestModel(const wxString& name = L"model") {
        path_ = wxFileName(testenv::TempDir(), name + L".orvex").GetFullPath();
        // Deleting a file left by an earlier run makes the schema start out empty rather than
        // opened over old rows.
        if (wxFileExists(path_))
            wxRemoveFile(path_);
        EXPECT_TRUE(db_.OpenAs(path_, wxString(), wxString(), Role::ModelOwner));
        EXPECT_TRUE(db_.CreateSchema());
    }

    DBManager& Db() { return db_; }
    const SchemaTables& Tables() { return db_.GetTables(); }
    const wxString& Path() const { return path_; }

    // Type holds 1 for a reference alternative and 0 otherwise; the new row's ID comes back from
    // Inserted.
    int Alternative(const wxString& name, bool reference = false) {
        AlternativeTable& t = *Tables().alternative;
        t.ClearRow();
        SetTextBuffer(t.Name, name);
        t.Type = reference ? 1 : 0;
        return Inserted(t);
    }

    // With the default parent kNoItemID the criterion is a root; the preference is stored as 1 or
    // 0.
    int Criterion(const wxString& name, int parent = kNoItemID, bool preferredHigher = true) {
        CriterionTable& t = *Tables().criterion;
        t.ClearRow();
        SetTextBuffer(t.Name, name);
        t.ParentID = parent;
        t.IsPreferredHigher = preferredHigher ? 1 : 0;
        return Inserted(t);
    }

    int DecisionMaker(const wxString& name) {
        DecisionMakerTable& t = *Tables().decisionMaker;
        t.ClearRow();
        SetTextBuffer(t.Name, name);
        t.Type = 2;
        return Inserted(t);
    }

    /// A rating ruler of the decision maker on the criterion with its values.
    int Rating(int decisionMaker, int criterion, std::initializer_list<std::pair<int, double>> values) {
        // The ruler row is inserted and committed first so that its ID can key each value row. The
        // values reuse the rulerValues object without ClearRow, overwriting all three fields for
        // each row. The name comes from both IDs, so decision maker 3 on criterion 5 gives "Rating
        // 3/5".
        RulerTable& t = *Tables().ruler;
        t.ClearRow();
        t.DecisionMakerID = decisionMaker;
        t.CriterionID = criterion;
        SetTextBuffer(t.Name, wxString::Format(L"Rating %d/%d", decisionMaker, criterion));
        const int ruler = Inserted(t);
        for (const auto& [alternative, value] : values) {
            RulerValuesTable& v = *Tables().rulerValues;
            v.RulerID = ruler;
            v.AlternativeID = alternative;
            v.Val = value;
            EXPECT_TRUE(v.Insert());
        }
        // One commit covers every value row of this ruler.
        db_.CommitTrans();
        return ruler;
    }

    /// A criteria weighting of the node by the decision maker.
    int Weighting(int decisionMaker, int criterion, const std::vector<std::pair<int, double>>& values,
                  const wxString& name = wxString()) {
        // The decision maker is both owner and evaluator. Without a name, weightings are numbered
        // per model as "Weighting 1", "Weighting 2" and so on; a given name leaves the counter
        // alone. The ruler ID is returned so a test can alter one of its values by SQL.
        WeightRulerTable& t = *Tables().weightRuler;
        t.ClearRow();
        t.DMOwnerID = decisionMaker;
        t.DMEvaluatorID = decisionMaker;
        t.CriterionID = criterion;
        SetTextBuffer(t.Name, name.empty() ? wxString::Format(L"Weighting %d", nextWeighting_++) : name);
        const int ruler = Inserted(t);
        for (const auto& [child, value] : values) {
            WeightRulerValuesTable& v = *Tables().weightRulerValues;
            v.WeightRulerID = ruler;
            v.CriterionID = child;
            v.Val = value;
            EXPECT_TRUE(v.Insert());
        }
        db_.CommitTrans();
        return ruler;
    }

    /// A decision-maker weighting on the criterion.
    void DecisionMakerWeighting(int owner, int criterion, std::initializer_list<std::pair<int, double>> values) {
        // Same pattern as Rating, but every ruler here is named "Decision makers" and its ID is
        // not returned.
        DMRulerTable& t = *Tables().dmRuler;
        t.ClearRow();
        t.DecisionMakerID = owner;
        t.CriterionID = criterion;
        SetTextBuffer(t.Name, L"Decision makers");
        const int ruler = Inserted(t);
        for (const auto& [decisionMaker, value] : values) {
            DMRulerValuesTable& v = *Tables().dmRulerValues;
            v.DMRulerID = ruler;
            v.DecisionMakerID = decisionMaker;
            v.Val = value;
            EXPECT_TRUE(v.Insert());
        }
        db_.CommitTrans();
    }

    // Sets all four fields and inserts one row with no ClearRow first, then commits.
    void CriterionWeight(int decisionMaker, int criterion, double global, double local) {
        CriterionWeightsTable& t = *Tables().criterionWeights;
        t.DecisionMakerID = decisionMaker;
        t.CriterionID = criterion;
        t.GlobalWeight = global;
        t.LocalWeight = local;
        EXPECT_TRUE(t.Insert());
        db_.CommitTrans();
    }

    // The SQL text is appended to any failure message, and the change is committed at once like
    // every other write here.
    void Exec(const wxString& sql) {
        EXPECT_TRUE(db_.GetConnection()->ExecSql(sql)) << sql;
        db_.CommitTrans();
    }

    // Compares exactly, so it suits checking that stored rows are unchanged between two reads
    // rather than checking computed values.
    struct Weight {
        double global = 0.0;
        double local = 0.0;
        bool operator==(const Weight& o) const { return global == o.global && local == o.local; }
    };
    using WeightKey = std::pair<int, int>; // decision maker, criterion

    /// Every CriterionWeights row by (decision maker, criterion); a pair that
    /// occurs twice is counted in `duplicates`.
    std::map<WeightKey, Weight> Weights(int* duplicates = nullptr) {
        std::map<WeightKey, Weight> rows;
        CriterionWeightsTable& t = *Tables().criterionWeights;
        // An empty where clause reads every row; a clause left on the shared table object would
        // otherwise narrow the query.
        t.SetWhereClause(wxString());
        EXPECT_TRUE(t.Query());
        int twice = 0;
        // emplace keeps the first row for a pair and reports false for any later one, which is
        // counted as a duplicate.
        while (t.GetNext())
            if (!rows.emplace(WeightKey(t.DecisionMakerID, t.CriterionID), Weight{t.GlobalWeight, t.LocalWeight})
                     .second)
                ++twice;
        db_.CommitTrans();
        if (duplicates)
            *duplicates = twice;
        return rows;
    }

private:
    // The new row's ID is read as the table's largest OID, which holds only while inserted rows
    // get rising IDs. Each insert is committed at once.
    template <typename Table>
    int Inserted(Table& t) {
        EXPECT_TRUE(t.Insert());
        const int id = t.GetMaxOID();
        db_.CommitTrans();
        return id;
    }

    wxString path_;
    DBManager db_;
    int nextWeighting_ = 1;
};

/// The eight entry points, looked up by name in the module loaded by its
/// absolute path, as the program does on Linux.
class VLMModule {
public:
    VLMModule() {
        // wxDL_NOW resolves all symbols at load time and wxDL_VERBATIM uses the path as given,
        // with no added prefix or extension. If loading fails, every pointer stays null and
        // IsComplete is false.
        if (!library_.Load(ORVEX_VLMLIB_PATH, wxDL_NOW | wxDL_VERBATIM))
            return;
        createSolver = Symbol<VLMCreateSolverFn>(L"VLMCreateSolver");
        releaseSolver = Symbol<VLMReleaseSolverFn>(L"VLMReleaseSolver");
        setDBManager = Symbol<VLMSetDBManagerFn>(L"VLMSetDBManager");
        setDataSource = Symbol<VLMSetDataSourceFn>(L"VLMSetDataSource");
        wgCreate = Symbol<VLMWGCreateFn>(L"VLMWGCreate");
        wgGenerateWeights = Symbol<VLMWGGenerateWeightsFn>(L"VLMWGGenerateWeights");
        wgInitialize = Symbol<VLMWGInitializeFn>(L"VLMWGInitialize");
        wgRelease = Symbol<VLMWGReleaseFn>(L"VLMWGRelease");
    }

    // True only when all eight symbols were found; the fixture asserts this before calling any of
    // them.
    bool IsComplete() const {
        return createSolver && releaseSolver && setDBManager && setDataSource && wgCreate && wgGenerateWeights &&
               wgInitialize && wgRelease;
    }

    VLMCreateSolverFn createSolver = nullptr;
    VLMReleaseSolverFn releaseSolver = nullptr;
    VLMSetDBManagerFn setDBManager = nullptr;
    VLMSetDataSourceFn setDataSource = nullptr;
    VLMWGCreateFn wgCreate = nullptr;
    VLMWGGenerateWeightsFn wgGenerateWeights = nullptr;
    VLMWGInitializeFn wgInitialize = nullptr;
    VLMWGReleaseFn wgRelease = nullptr;

private:
    template <typename Fn>
    Fn Symbol(const wchar_t* name) {
        // GetSymbol yields null for a missing name, and the cast keeps that as a null function
        // pointer.
        return reinterpret_cast<Fn>(library_.GetSymbol(name));
    }

    wxDynamicLibrary library_;
};

/// Records every progress report and answers false at the chosen call
/// (counted from 1; 0 never stops).
class RecordingListener : public SolverListener {
public:
    // stopAt 0 never matches, since the count is at least 1 once a report is recorded.
    explicit RecordingListener(int stopAt = 0) : stopAt_(stopAt) {}
    bool Progress(int percent) override {
        reports.push_back(percent);
        // The report is recorded before the check; with stopAt 3 the first two calls return true,
        // the third false, and any fourth true again.
        return static_cast<int>(reports.size()) != stopAt_;
    }

    std::vector<int> reports;

private:
    int stopAt_;
};

} // namespace solvertest
