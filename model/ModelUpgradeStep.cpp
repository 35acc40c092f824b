#include "model/ModelUpgradeStep.h"

#include <cmath>

#include "model/ModelTexts.h"
#include "storage/StoreTransaction.h"
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/Role.h"
#include "storage/SQLiteStatement.h"
#include "storage/SchemaTables.h"

namespace {

wxString g_lastUpgradeError;

const wxString kUnrecognizedFormat = wxS("The model format is unrecognized.");
const wxString kNotModified = wxS("Tables or views could not be modified.");

// Decision makers of this type (model owners) receive the new rulers.
constexpr int kRulerOwnerType = StoredType(Role::ModelOwner);

wxString JoinClauses(std::initializer_list<const wchar_t*> clauses) {
    const wxString blanks(wxS(' '), 44);
    wxString text;
    for (const wchar_t* clause : clauses) {
        if (!text.empty())
            text += blanks;
        text += clause;
    }
    return text;
}

// The version of the database without creating anything: a file that has
// no Properties table is left exactly as it is.
double ReadVersion(DBConnection* connection) {
    if (!connection->TableExists(wxS("Properties")))
        return 0.0;
    PropertiesTable properties(connection);
    return properties.GetVersion();
}

} // namespace

wxString GetLastUpgradeError() {
    return g_lastUpgradeError;
}

bool ModelUpgradeStep::Run(DBConnection* connection, const wxString& modelName, bool openFlag) {
    g_lastUpgradeError.clear();
    aborted_ = false;
    connection_ = connection;
    modelName_ = modelName;

    const bool prepared = Prepare(openFlag);
    if (connection_) {
        const double version = ReadVersion(connection_);
        if (static_cast<int>(std::trunc(version * 10.0)) == 12)
            return prepared && Upgrade();
    }
    g_lastUpgradeError = kUnrecognizedFormat;
    return false;
}

bool ModelUpgradeStep::WasAborted() {
    return aborted_;
}

bool ModelUpgradeStep::Prepare(bool /*openFlag*/) {
    if (connection_ && !modelName_.empty())
        UseDatabase(connection_, modelName_);
    return true;
}

bool ModelUpgradeStep::Upgrade() {
    if (!connection_)
        return false;

    // Every step below stands or falls with the others: a file must never
    // read 1.3 with its weights half converted, nor lose them half way.
    StoreTransaction unit(connection_);
    bool ok = unit.IsActive();
    // Without the unit even creating the ruler tables would stay behind.
    if (!ok) {
        g_lastUpgradeError = kNotModified;
        return false;
    }
    {
        DMRulerTable rulers(connection_);
        DMRulerValuesTable values(connection_);
        ok = ok && rulers.DeleteWhere(wxS("1=1")) && values.DeleteWhere(wxS("1=1"));

        const bool sequence = rulers.UsesSequence();
        const wxString rulerStatement = wxString::Format(
            JoinClauses({L"INSERT INTO DMRuler (%s DecisionMakerID, CriterionID, Name, Type)",
                         L"SELECT %s DecisionMaker.ID, Criterion.ID, %s, 0",
                         L"FROM DecisionMaker, Criterion WHERE DecisionMaker.Type = %d AND Criterion.ParentID = %d"}),
            sequence ? wxString(wxS(" ID, ")) : wxString(),
            sequence ? rulers.GetSequenceName() + wxS(", ") : wxString(),
            QuoteSQLString(UiTexts::DecisionMakerWeights, connection_), kRulerOwnerType, kNoItemID);
        ok = ok && connection_->ExecSql(rulerStatement);

        const wxString valuesStatement =
            JoinClauses({L"INSERT INTO DMRulerValues (DMRulerID, DecisionMakerID, Val)",
                         L"SELECT DMRuler.ID, DecisionMaker.ID, DecisionMaker.Weight FROM DMRuler, DecisionMaker"});
        ok = ok && connection_->ExecSql(valuesStatement);

        ok = ok && DropColumn(connection_, wxS("DecisionMaker"), wxS("Weight"));
        DecisionMakerTable decisionMakers(connection_);
        ok = ok && SetCurrentVersion();
    }
    if (!ok || !unit.Commit()) {
        unit.Rollback();
        g_lastUpgradeError = kNotModified;
        return false;
    }
    return true;
}

bool ModelUpgradeStep::SetCurrentVersion() {
    if (!connection_ || !connection_->IsOpen())
        return false;
    // Written here rather than through the Properties table object, whose
    // version read commits and would end the upgrade's unit early.
    connection_->FinishAllResultSets();
    SQLiteStatement statement(*connection_, "UPDATE Properties SET Val = ? WHERE Name = ?");
    int changed = 0;
    return statement.Bind(1, wxString::FromCDouble(kCurrentSchemaVersion)) && statement.Bind(2, wxS("VER")) &&
           statement.Execute(&changed) && changed == 1;
}
