// Texts of the solving side: the solver bridge's message lines and status
// texts, and the solution texts. They are used exactly as written and are not
// looked up in the translation catalogue.
#pragma once

namespace SolveTexts {

// ---- solver bridge: message lines ----
constexpr const wchar_t* ModelFileUnreadable = L"The model file could not be read.";
constexpr const wchar_t* SolverLibraryMissing = L"The solver library could not be loaded.";
constexpr const wchar_t* NoSolution = L"No solution.";
constexpr const wchar_t* NoDecisionMakerForWeights = L"No decision maker (evaluator) specified for weight generation.";
constexpr const wchar_t* DefaultWeightsAssigned =
    L"Warning:  some nodes on the criteria tree have no weightings.  Default weight values have been assigned to "
    L"child criteria at those nodes.";
constexpr const wchar_t* WeightsNotGenerated = L"Weights could not be generated.  ";
constexpr const wchar_t* ModelFileInaccessible = L"Unable to access the model file.";
constexpr const wchar_t* CriteriaTreeDamagedFormat =
    L"The criteria tree is damaged: these criteria are not connected to it: %s.";

// ---- solver bridge: status texts ----
constexpr const wchar_t* StatusSolving = L"Solving...";
constexpr const wchar_t* StatusRetrieving = L"Retrieving data...";
constexpr const wchar_t* StatusGeneratingFor = L"Generating weights for %s...";

// ---- solution texts ----
constexpr const wchar_t* SolutionHead = L"Solution:\n";
constexpr const wchar_t* CannotSolveFormat = L"Cannot solve for %d %s%s:  ";
constexpr const wchar_t* KindRatings = L"rating(s)";
constexpr const wchar_t* KindWeights = L"weight(s)";
constexpr const wchar_t* OnPath = L" on path ";
constexpr const wchar_t* Unconnected = L" unconnected";
constexpr const wchar_t* Incomplete = L" incomplete";
constexpr const wchar_t* AllAlternativesUnconnected =
    L"\nWarning:  All alternatives unconnected.  Ensure that at least one decision maker has a non-zero weight.\n";
constexpr const wchar_t* MissingAlternativesOnPath = L"Missing alternatives on path ";
constexpr const wchar_t* RepeatedValuesOnPath = L"Alternatives rated more than once on path ";
constexpr const wchar_t* RepeatedValueFormat = L"%s in '%s'";
constexpr const wchar_t* Suggestion =
    L"Suggestion: add a rating as the listed result and its revseral (negative values) are both solutions.\n";

} // namespace SolveTexts
