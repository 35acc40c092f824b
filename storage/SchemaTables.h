// The eleven tables of a model file, their row buffers, and the helpers that
// the schema code shares.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "storage/DBTable.h"
#include "storage/WeightingMode.h"

struct ModelItemID;

/// Column sizes of the model file, in bytes (two a character).
constexpr int kNameColumnBytes = 120;
constexpr int kCommentsColumnBytes = 2048;
constexpr int kNameBufferChars = TextBufferChars(kNameColumnBytes);
constexpr int kCommentsBufferChars = TextBufferChars(kCommentsColumnBytes);

/// The schema version this program reads and writes.
constexpr double kCurrentSchemaVersion = 1.3;
/// The weighting mode of a model whose Properties row WPD was never set.
constexpr WeightingMode kDefaultWeightingMode = WeightingModeDefault;

// Every table class binds one public buffer per column, named as the column.
// Construction on a connection creates the table with its constraints when it
// is missing; without a connection the object only holds its definitions.

/// Alternatives and reference alternatives.
class AlternativeTable : public DBTable {
public:
    explicit AlternativeTable(DBConnection* connection);
    void ClearRow();

    std::int32_t ID;
    wchar_t Name[kNameBufferChars];
    wchar_t Comments[kCommentsBufferChars];
    std::int16_t Type;
};

/// The criteria tree, stored flat: each row names its parent.
class CriterionTable : public DBTable {
public:
    explicit CriterionTable(DBConnection* connection);
    void ClearRow();

    std::int32_t ID;
    std::int32_t ParentID;
    wchar_t Name[kNameBufferChars];
    wchar_t Comments[kCommentsBufferChars];
    std::int16_t IsPreferredHigher;
    std::int16_t Type;
};

/// Local and global criteria weights per decision maker.
class CriterionWeightsTable : public DBTable {
public:
    explicit CriterionWeightsTable(DBConnection* connection);
    void ClearRow();

    std::int32_t DecisionMakerID;
    std::int32_t CriterionID;
    double GlobalWeight;
    double LocalWeight;
};

/// Decision-maker weighting rulers.
class DMRulerTable : public DBTable {
public:
    explicit DMRulerTable(DBConnection* connection);
    void ClearRow();

    std::int32_t ID;
    std::int32_t DecisionMakerID;
    std::int32_t CriterionID;
    wchar_t Name[kNameBufferChars];
    wchar_t Comments[kCommentsBufferChars];
    std::int16_t Type;
};

/// Positions of decision makers on decision-maker weighting rulers.
class DMRulerValuesTable : public DBTable {
public:
    explicit DMRulerValuesTable(DBConnection* connection);
    void ClearRow();

    std::int32_t DMRulerID;
    std::int32_t DecisionMakerID;
    double Val;
};

/// Decision makers; Type is also the user's permission role.
class DecisionMakerTable : public DBTable {
public:
    explicit DecisionMakerTable(DBConnection* connection);
    void ClearRow();
    /// Inserts a model owner (type 2); `password` is the stored form.
    bool InsertDecisionMaker(const wxString& name, const wxString& password);

    std::int32_t ID;
    wchar_t Name[kNameBufferChars];
    wchar_t Password[kNameBufferChars];
    std::int16_t Type;
    wchar_t Comments[kCommentsBufferChars];
};

/// Name/value rows of the model: VER, the schema version, and WPD, the
/// weighting mode.
class PropertiesTable : public DBTable {
public:
    explicit PropertiesTable(DBConnection* connection);
    void ClearRow();

    /// The VER row as a number; 0 when it is missing or not entirely a number.
    /// Commits, and leaves the row found in the buffers.
    double GetVersion();
    /// Writes the VER row ("%g" in the C locale); does not commit.
    bool SetVersion(double version);
    /// The mode this object holds: 7283 unless set on this object.
    WeightingMode GetWeightingMode() const { return weightingMode_; }
    /// Writes the WPD row and keeps the mode; does not commit.
    bool SetWeightingMode(WeightingMode mode);

    std::int32_t ID;
    wchar_t Name[kNameBufferChars];
    wchar_t Val[kCommentsBufferChars];

private:
    bool FindWeightingModeRow();
    bool lastVersionRowFound_ = false;
    WeightingMode weightingMode_;
};

/// Rating rulers.
class RulerTable : public DBTable {
public:
    explicit RulerTable(DBConnection* connection);
    void ClearRow();

    std::int32_t ID;
    std::int32_t DecisionMakerID;
    std::int32_t CriterionID;
    wchar_t Name[kNameBufferChars];
    wchar_t Comments[kCommentsBufferChars];
    std::int16_t Type;
};

/// Positions of alternatives on rating rulers.
class RulerValuesTable : public DBTable {
public:
    explicit RulerValuesTable(DBConnection* connection);
    void ClearRow();

    std::int32_t RulerID;
    std::int32_t AlternativeID;
    double Val;
};

/// Criteria weighting rulers.
class WeightRulerTable : public DBTable {
public:
    explicit WeightRulerTable(DBConnection* connection);
    void ClearRow();

    std::int32_t ID;
    std::int32_t DMOwnerID;
    std::int32_t DMEvaluatorID;
    std::int32_t CriterionID;
    wchar_t Name[kNameBufferChars];
    wchar_t Comments[kCommentsBufferChars];
    std::int16_t Type;
};

/// Positions of child criteria on criteria weighting rulers.
class WeightRulerValuesTable : public DBTable {
public:
    explicit WeightRulerValuesTable(DBConnection* connection);
    void ClearRow();

    std::int32_t WeightRulerID;
    std::int32_t CriterionID;
    double Val;
};

/// Display names of the weight paradigms.
enum DMType { DMTypeNotApplicable = 0, DMTypeStakeholder = 1, DMTypeFamily = 2, DMTypeExpert = 3 };

/// The name of a weight paradigm code: the DMType names for their own values,
/// "n/a" (translated) for every other code, among them every weighting mode.
wxString GetDMTypeName(int code);

/// Deletes every row of the table and commits.
void DeleteAllRows(DBTable* table, DBConnection* connection);

/// The bit test "column&4 = 4" that the ruler tables' row conditions use.
wxString TypeBitCondition(DBConnection* connection, const wxString& column);

/// Sort function of id-sorted ModelItemID lists: negative, 0 or positive as
/// a's id is below, equal to or above b's; 0 when either side is null.
int CompareModelItemIDs(const ModelItemID* a, const ModelItemID* b);
