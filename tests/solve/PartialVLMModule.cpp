// A stand-in for VLMLib that exports seven of the eight entry points (no
// VLMWGGenerateWeights) and counts every call made into it.
#include "solverlib/VLMInterface.h"

namespace {
int g_calls = 0;
}

extern "C" {

VLMLIB_EXPORT int PartialModuleCalls() {
    return g_calls;
}

SolverInterface* VLMCreateSolver() {
    ++g_calls;
    return nullptr;
}

void VLMReleaseSolver(SolverInterface*) {
    ++g_calls;
}

void VLMSetDBManager(SolverInterface*, WeightGenerator*, DBManager*) {
    ++g_calls;
}

bool VLMSetDataSource(SolverInterface*, WeightGenerator*, const wxString&, const wxString&, const wxString&) {
    ++g_calls;
    return true;
}

WeightGenerator* VLMWGCreate() {
    ++g_calls;
    return nullptr;
}

bool VLMWGInitialize(WeightGenerator*) {
    ++g_calls;
    return true;
}

void VLMWGRelease(WeightGenerator*) {
    ++g_calls;
}
}
