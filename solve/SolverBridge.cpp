/*
 * Runs solves and weight generations through the solver and weight-generator handles the bridge
 * holds, and turns each outcome into message lines and short status texts. The constructor creates
 * both handles once the library's entry-point table is complete; CreateSolver can replace the
 * solver, and the destructor frees both through the library's release functions. During a solve
 * the caller's listener takes the solver's progress reports, and the bridge becomes the listener
 * again when Solve returns. Progress, Tick and ShowStatus pass the library's progress on to the
 * two optional callbacks. Both runs check the criteria tree before the library reads anything.
 */
#include "solve/SolverBridge.h"

#include "model/Model.h"
#include "solve/SolutionText.h"
#include "solve/SolveTexts.h"
#include "solve/SolverLibrary.h"
#include "storage/SQLiteProgressWatch.h"

#include <wx/arrstr.h>

// libraryAvailable_ is recorded only here; CreateSolver, Connect and DatabaseOpened ask
// SolverLibrary again instead. The weight generator is created even when creating the solver
// failed, so either handle may be null on its own.
SolverBridge::SolverBridge() {
    libraryAvailable_ = SolverLibrary::IsAvailable();
    if (!libraryAvailable_)
        return;
    const VLMEntryPoints& vlm = SolverLibrary::GetEntryPoints();
    solver_ = vlm.createSolver();
    if (solver_)
        solver_->SetListener(this);
    weightGenerator_ = vlm.wgCreate();
}

SolverBridge::~SolverBridge() {
    const VLMEntryPoints& vlm = SolverLibrary::GetEntryPoints();
    // Both were made by the library, so only the library may free them; the
    // application keeps it loaded until every window is gone.
    if (solver_ && vlm.releaseSolver)
        vlm.releaseSolver(solver_);
    solver_ = nullptr;
    if (weightGenerator_ && vlm.wgRelease)
        vlm.wgRelease(weightGenerator_);
    weightGenerator_ = nullptr;
}

void SolverBridge::ShowStatus(const wxString& text) {
    if (status_)
        status_(text);
}

// Example: with the library loaded, MissingLibraryLine(ModelFileUnreadable) gives the
// unreadable-file line; without it, the missing-library line, whatever text was passed.
wxString SolverBridge::MissingLibraryLine(const wxChar* otherwise) const {
    return libraryAvailable_ ? wxString(otherwise) : wxString(SolveTexts::SolverLibraryMissing);
}

DBManager* SolverBridge::WatchedDatabase() {
    // The library was handed the open model's own database.
    Model* model = filter_.GetModel();
    // Null without a model or without a progress callback, so there is nothing to watch unless
    // someone would hear the progress.
    return model && progress_ ? &model->GetStore().GetDatabase() : nullptr;
}

void SolverBridge::Tick() {
    if (progress_)
        progress_();
}

wxString SolverBridge::DamagedTreeLine() {
    // The library reads every criterion of the file, the tree only what
    // hangs below the root: where they differ the library's answer would be
    // a failure it cannot explain, or a solution of part of the file.
    Model* model = filter_.GetModel();
    const wxString unreachable = model ? model->ListUnreachableCriteria() : wxString();
    // An empty list gives an empty text, which callers read as a sound tree; any non-empty list
    // becomes one line through CriteriaTreeDamagedFormat.
    return unreachable.empty() ? wxString() : wxString::Format(SolveTexts::CriteriaTreeDamagedFormat, unreachable);
}

bool SolverBridge::CreateSolver(SolverKind kind) {
    const VLMEntryPoints& vlm = SolverLibrary::GetEntryPoints();
    // Any existing solver is released first, so SolverKind::None leaves the bridge without a
    // solver and returns false.
    if (solver_ && vlm.releaseSolver)
        vlm.releaseSolver(solver_);
    solver_ = nullptr;
    if (kind == SolverKind::Ratings && SolverLibrary::IsAvailable()) {
        solver_ = vlm.createSolver();
        if (solver_)
            solver_->SetListener(this);
    }
    return solver_ != nullptr;
}

bool SolverBridge::Progress(int percent) {
    Tick();
    // Example: 40 shows "Solving...", 100 clears the status, and a value outside 0..100 such as -1
    // leaves the status as it was. The return value tells the library whether to go on; after
    // Cancel it is false until the next Solve resets cancelled_.
    if (percent >= 0 && percent < 100)
        ShowStatus(SolveTexts::StatusSolving);
    else if (percent == 100)
        ShowStatus(wxString());
    return !cancelled_;
}

bool SolverBridge::Solve(SolutionText* container, wxArrayString& messages, SolverListener* listener) {
    wxCHECK_MSG(container, false, "a solve needs a container");
    // Container and lines are emptied first, so nothing left from an earlier run can be read as
    // this run's result.
    container->Reset();
    messages.Clear();
    // Only for this run; on every path the bridge is made the listener again before Solve returns.
    if (solver_ && listener)
        solver_->SetListener(listener);
    cancelled_ = false;
    ShowStatus(SolveTexts::StatusRetrieving);

    Criterion* parent = filter_.GetCriterion();
    wxString decisionMakerIds, criterionIds, alternativeIds;
    filter_.BuildIdLists(decisionMakerIds, criterionIds, alternativeIds);

    bool result = false;
    Tick();
    // Held as a local so that it spans the damaged-tree check, the load and the solve, and ends
    // when Solve returns.
    const SQLiteProgressWatch watch(WatchedDatabase(), progress_);
    const wxString damaged = DamagedTreeLine();
    // The checks run in this order and each adds one line: no solver, no parent criterion, a
    // damaged tree, a failed load. The library solves only when all of them pass.
    if (!solver_) {
        messages.Add(MissingLibraryLine(SolveTexts::ModelFileUnreadable));
    } else if (!parent) {
        messages.Add(SolveTexts::ModelFileUnreadable);
    } else if (!damaged.empty()) {
        messages.Add(damaged);
    } else if (!solver_->Load(decisionMakerIds, criterionIds, alternativeIds, parent->GetID())) {
        messages.Add(SolveTexts::ModelFileUnreadable);
    } else {
        ShowStatus(wxString());
        Tick();
        const bool solved = solver_->Solve(container);
        // The solution's text runs to a line per alternative.
        Tick();
        // Lines are chosen by priority: a solution with values; else one line per unmeasured node;
        // else the unsolvability reason, when the record lists items and says unsolvable.
        if (solved && container->HasValues()) {
            messages.Add(container->FormatSolution(progress_));
            Tick();
            result = true;
        } else if (container->HasUnmeasuredNodes()) {
            for (size_t i = 0; i < container->GetUnmeasuredNodes().size(); ++i)
                messages.Add(container->FormatMissingAlternatives(i));
        } else if (!container->GetSolvability().items.empty() && !container->GetSolvability().solvable) {
            messages.Add(container->FormatUnsolvable());
        }
        // "No solution." is added only when none of the branches above added a line.
        if (messages.IsEmpty())
            messages.Add(SolveTexts::NoSolution);
    }

    ShowStatus(wxString());
    if (solver_)
        solver_->SetListener(this);
    return result;
}

bool SolverBridge::GenerateWeights(SolutionText* container, wxArrayString& messages) {
    wxCHECK_MSG(container, false, "a weight generation needs a container");
    container->Reset();
    messages.Clear();
    Model* model = filter_.GetModel();
    DecisionMakerArray* decisionMakers = model ? model->GetDecisionMakers().GetVisible() : nullptr;

    // A line is added only when the library was missing at construction; otherwise the call
    // returns false with no line.
    if (!weightGenerator_) {
        if (!libraryAvailable_)
            messages.Add(SolveTexts::SolverLibraryMissing);
        return false;
    }
    // Refused before the old weights are cleared.
    const wxString damaged = DamagedTreeLine();
    if (!damaged.empty()) {
        messages.Add(SolveTexts::WeightsNotGenerated);
        messages.Add(damaged);
        return false;
    }
    const VLMEntryPoints& vlm = SolverLibrary::GetEntryPoints();
    Tick();
    const SQLiteProgressWatch watch(WatchedDatabase(), progress_);
    // Returns false without a line when the generator cannot be initialised or no decision maker
    // is visible to the current user.
    if (!vlm.wgInitialize || !vlm.wgInitialize(weightGenerator_) || !decisionMakers || decisionMakers->GetCount() == 0)
        return false;

    // Generates weights for one visible decision maker at a time, by name and into the same
    // container; the first failure returns false, so later decision makers are not tried.
    for (size_t i = 0; i < decisionMakers->GetCount(); ++i) {
        Tick();
        DecisionMaker* decisionMaker = decisionMakers->Item(i);
        if (!decisionMaker) {
            messages.Add(SolveTexts::NoDecisionMakerForWeights);
            return false;
        }
        ShowStatus(wxString::Format(SolveTexts::StatusGeneratingFor, decisionMaker->GetName()));
        bool defaultsUsed = false;
        const bool generated = vlm.wgGenerateWeights(weightGenerator_, decisionMaker->GetName(), &defaultsUsed,
                                                     static_cast<SolutionContainer*>(container));
        if (generated && defaultsUsed)
            messages.Add(SolveTexts::DefaultWeightsAssigned);
        if (!generated) {
            messages.Add(SolveTexts::WeightsNotGenerated);
            // The reason is taken from the solvability record only when it says unsolvable; an
            // empty reason falls back to the inaccessible-file line, so each failure adds exactly
            // two lines.
            const wxString reason = container->GetSolvability().solvable ? wxString() : container->FormatUnsolvable();
            messages.Add(reason.empty() ? wxString(SolveTexts::ModelFileInaccessible) : reason);
        }
        ShowStatus(wxString());
        if (!generated)
            return false;
    }
    return true;
}

bool SolverBridge::Connect(const wxString& name, const wxString& user, const wxString& password) {
    if (!SolverLibrary::IsAvailable())
        return false;
    // Both handles go to the library as they are, including null when creating them failed.
    return SolverLibrary::GetEntryPoints().setDataSource(solver_, weightGenerator_, name, user, password);
}

void SolverBridge::DatabaseOpened(DBManager* database) {
    if (SolverLibrary::IsAvailable())
        SolverLibrary::GetEntryPoints().setDBManager(solver_, weightGenerator_, database);
}
