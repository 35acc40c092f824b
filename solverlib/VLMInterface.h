// Everything that crosses between the program and the solver library: the
// listener the library reports progress to, the solver as the program sees
// it, and the eight C entry points with the pointer types the program's loader
// looks them up as. Both sides compile this one header with the same compiler
// and flags, so the order of the virtual operations below is the interface.
#pragma once

class DBManager;
class SolutionContainer;
class WeightGenerator;
class wxString;

#define VLMLIB_EXPORT __attribute__((visibility("default")))

/// Receives the progress of a solve; implemented by the program. The library
/// calls it on the caller's thread while the solve runs.
class SolverListener {
public:
    /// Progress in whole percent; answer false to stop the solve.
    virtual bool Progress(int percent) = 0;
    virtual ~SolverListener() = default;
};

/// The solver as the program sees it. Created by VLMCreateSolver and released
/// by VLMReleaseSolver only; the program calls SetListener, Load and Solve
/// directly on it.
class SolverInterface {
public:
    virtual ~SolverInterface() = default;
    /// Opens a model database by name through the solver's database manager.
    virtual bool Connect(const wxString& name, const wxString& user, const wxString& password) = 0;
    /// The program's database manager; kept, never owned.
    virtual void SetDBManager(DBManager* dbManager) = 0;
    virtual bool TestConnection() = 0;
    /// Selects what to solve: SQL id lists such as "(3,7)" ("" for no
    /// restriction) and the criterion at the top of the solve. False, with
    /// nothing loaded, when a list is not an id list.
    virtual bool Load(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
                      int criterionId) = 0;
    /// Fills the program's container with the overall ratings, or with the
    /// reasons why the model cannot be solved.
    virtual bool Solve(SolutionContainer* container) = 0;
    /// Where progress goes from now on; not owned.
    virtual void SetListener(SolverListener* listener) = 0;
    virtual bool IsAvailable() { return true; }
};

extern "C" {
VLMLIB_EXPORT SolverInterface* VLMCreateSolver();
VLMLIB_EXPORT void VLMReleaseSolver(SolverInterface* solver);
VLMLIB_EXPORT void VLMSetDBManager(SolverInterface* solver, WeightGenerator* generator, DBManager* dbManager);
VLMLIB_EXPORT bool VLMSetDataSource(SolverInterface* solver, WeightGenerator* generator, const wxString& name,
                                    const wxString& user, const wxString& password);
VLMLIB_EXPORT WeightGenerator* VLMWGCreate();
VLMLIB_EXPORT bool VLMWGGenerateWeights(WeightGenerator* generator, const wxString& decisionMaker, bool* defaultsUsed,
                                        SolutionContainer* container);
VLMLIB_EXPORT bool VLMWGInitialize(WeightGenerator* generator);
VLMLIB_EXPORT void VLMWGRelease(WeightGenerator* generator);
}

// Pointer types of the entry points, for the program's run-time lookup.
using VLMCreateSolverFn = SolverInterface* (*)();
using VLMReleaseSolverFn = void (*)(SolverInterface*);
using VLMSetDBManagerFn = void (*)(SolverInterface*, WeightGenerator*, DBManager*);
using VLMSetDataSourceFn = bool (*)(SolverInterface*, WeightGenerator*, const wxString&, const wxString&,
                                    const wxString&);
using VLMWGCreateFn = WeightGenerator* (*)();
using VLMWGGenerateWeightsFn = bool (*)(WeightGenerator*, const wxString&, bool*, SolutionContainer*);
using VLMWGInitializeFn = bool (*)(WeightGenerator*);
using VLMWGReleaseFn = void (*)(WeightGenerator*);
