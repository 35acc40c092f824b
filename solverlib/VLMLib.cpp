// The library's eight C entry points. No entry hook: the program that loads
// the library has already started the toolkit, and a second start (or a
// cleanup at unload) would tear down the running application.
#include <exception>

#include "solverlib/Solver.h"
#include "solverlib/VLMInterface.h"
#include "solverlib/WeightGenerator.h"

extern "C" {

// Nothing may be thrown across the interface; memory running out is the
// only exception our code can meet (wxSQLite3's are caught in storage).

SolverInterface* VLMCreateSolver() {
    try {
        return new Solver;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void VLMReleaseSolver(SolverInterface* solver) {
    delete solver;
}

void VLMSetDBManager(SolverInterface* solver, WeightGenerator* generator, DBManager* dbManager) {
    if (solver)
        solver->SetDBManager(dbManager);
    if (generator)
        generator->SetDBManager(dbManager);
}

bool VLMSetDataSource(SolverInterface* solver, WeightGenerator* /*generator*/, const wxString& name,
                      const wxString& user, const wxString& password) {
    try {
        return solver && solver->Connect(name, user, password);
    } catch (const std::exception&) {
        return false;
    }
}

WeightGenerator* VLMWGCreate() {
    try {
        return new WeightGenerator;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool VLMWGGenerateWeights(WeightGenerator* generator, const wxString& decisionMaker, bool* defaultsUsed,
                          SolutionContainer* container) {
    if (!generator || !defaultsUsed)
        return false;
    try {
        return generator->GenerateWeights(decisionMaker, *defaultsUsed, container);
    } catch (const std::exception&) {
        return false;
    }
}

bool VLMWGInitialize(WeightGenerator* generator) {
    try {
        return generator && generator->Initialize();
    } catch (const std::exception&) {
        return false;
    }
}

void VLMWGRelease(WeightGenerator* generator) {
    delete generator;
}

} // extern "C"
