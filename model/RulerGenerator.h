// Creation of the rulers a decision maker is still missing, in set-based SQL.
#pragma once

#include <wx/string.h>

class DBManager;
class DBConnection;

/// Creates, directly in the model database, the rating ruler of every leaf
/// criterion and the criteria weighting of every criterion with
/// sub-criteria that a decision maker does not have yet, optionally with
/// starting values (0 for each alternative, 1 for each sub-criterion).
/// New rows carry a temporary Type while they are made; each call ends with
/// none left. A call is one unit: when any statement fails nothing stays.
class RulerGenerator {
public:
    /// The Type that marks the rows of the running call.
    static constexpr int GeneratedTag = 8;

    explicit RulerGenerator(DBManager* database);

    bool GenerateRatings(int decisionMakerId, bool withValues);
    bool GenerateWeightings(int decisionMakerId, bool withValues);

    /// The value 0 for every alternative on every tagged rating ruler.
    bool AddZeroRatingValues();
    /// The value 1 for every sub-criterion on every tagged weighting.
    bool AddUnitWeightValues();
    bool ClearGeneratedTag(const wxString& table);

    /// " ID, " where the Ruler table takes its key from a sequence, else empty.
    wxString KeyColumnPrefix();
    /// The sequence's next value and ", " for kind 0 (Ruler) or 1
    /// (WeightRuler) where the table uses one, else empty.
    wxString KeyValuePrefix(int kind);

private:
    /// Lists the criteria, inserts the missing rulers, adds the values and
    /// clears the tag, all in one unit.
    bool Generate(bool parents, int decisionMakerId, bool withValues);

    DBManager* database_;
    DBConnection* connection_;
};
