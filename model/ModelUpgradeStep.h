// Conversion of a version 1.2 model database to the current format.
#pragma once

#include <wx/string.h>

class DBConnection;

/// Converts a 1.2 model database in place: the decision-maker weights kept
/// in DecisionMaker.Weight become "Decision Maker Weights" rulers on every
/// top-level criterion for every model owner, the column goes, and VER
/// becomes 1.3. The conversion is one unit: when any step fails the file
/// stays exactly as it was, still at 1.2. Made on the stack for one run.
class ModelUpgradeStep final {
public:
    ModelUpgradeStep() = default;
    ~ModelUpgradeStep() = default;

    ModelUpgradeStep(const ModelUpgradeStep&) = delete;
    ModelUpgradeStep& operator=(const ModelUpgradeStep&) = delete;

    /// Upgrades the database on `connection` when it is at version 1.2
    /// (1.2 to below 1.3); any other version is refused as unrecognised.
    /// Must not be run inside a caller's transaction. `openFlag` is the flag
    /// of the store's open, handed on to Prepare; the upgrade is the same
    /// whichever it is.
    bool Run(DBConnection* connection, const wxString& modelName, bool openFlag);
    /// Whether the run was abandoned; no step here abandons one.
    bool WasAborted();
    bool Upgrade();
    /// Switches a server connection to the model's database; always true.
    /// No preparation depends on the open flag.
    bool Prepare(bool openFlag);
    /// Writes VER = 1.3; part of the upgrade's unit.
    bool SetCurrentVersion();

private:
    DBConnection* connection_ = nullptr;
    wxString modelName_;
    bool aborted_ = false;
};

/// The text of the latest failed upgrade; empty after a successful run.
wxString GetLastUpgradeError();
