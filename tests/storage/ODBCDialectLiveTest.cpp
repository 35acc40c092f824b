// The server dialects on real PostgreSQL and MariaDB servers.
#include "LiveServers.h"
#include "storage/ODBCDialectTable.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Buffers bound to the three columns of the table. name holds up to 60 wide characters plus a
// terminator, and type is read as a short.
struct Row {
    SQLINTEGER id = 0;
    wchar_t name[61] = {};
    SQLSMALLINT type = 0;

    void Set(const wxString& n, SQLSMALLINT t) {
        // wcsncpy leaves no terminator when the source fills all 60 characters, so the next line
        // writes one at the end of the buffer.
        wcsncpy(name, n.wc_str(), 60);
        name[60] = 0;
        type = t;
    }
};

// Runs each test once per live server given by the instantiations at the end. db_ is the fixture's
// connection, and Connect opens a second one to the same server.
class LiveDialect : public testdb::LiveServerTest {
protected:
    // A table as the schema defines one: a generated key ID, a name and a
    // type. MySQL makes its key generated after creation.
    std::unique_ptr<ODBCDialectTable> MakeTable(ODBCConnection* db, Row& row, const wxString& name = wxS("Ruler")) {
        auto table = std::make_unique<ODBCDialectTable>(db, name, 3);
        // The last flag is UsesSequence(), so the key is insertable only where keys come from a
        // sequence.
        EXPECT_TRUE(table->SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &row.id, SQL_C_SLONG, 4, true, false,
                                      table->UsesSequence()));
        EXPECT_TRUE(table->SetColDefs(1, wxS("Name"), ODBC_DATA_TEXT, row.name, SQL_C_WCHAR, 120));
        EXPECT_TRUE(table->SetColDefs(2, wxS("Type"), ODBC_DATA_INTEGER, &row.type, SQL_C_SSHORT, 2));
        // row.id is the buffer that receives each generated key, so a caller can read it after an
        // insert.
        table->DefineGeneratedKey(wxS("ID"), &row.id);
        return table;
    }

    void CreateWithGeneratedKey(ODBCDialectTable& table) {
        ASSERT_TRUE(table.CreateTable()) << db_->GetErrorMessage();
        // On MariaDB the key column becomes auto-increment only through this extra step. On
        // PostgreSQL the call must return false, since the key is already generated by the server.
        if (GetParam().dbms == ODBC_DBMS_MYSQL) {
            ASSERT_TRUE(table.MakeKeyAutoIncrement()) << table.GetDb()->GetErrorMessage();
        } else {
            EXPECT_FALSE(table.MakeKeyAutoIncrement()) << "serial already";
        }
    }
};

// Each table's last key comes from its own session. After inserts by the first, second and first
// connection, the first sees 1 and then 3, while the second stays at 2.
TEST_P(LiveDialect, GeneratedKeysComeBackPerConnection) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    CreateWithGeneratedKey(*table);
    ASSERT_TRUE(table->Open()) << db_->GetErrorMessage();
    if (GetParam().dbms == ODBC_DBMS_POSTGRESQL) {
        // PostgreSQL stores the name lowercased ("Ruler" becomes "ruler") and reads the key back
        // from the insert itself.
        EXPECT_EQ(wxString(wxS("ruler")), table->GetTableName());
        EXPECT_TRUE(table->ReturnsKey());
    }

    std::unique_ptr<ODBCConnection> other = Connect();
    Row otherRow;
    // The second table object is only opened, not created, because it names the table the first
    // connection made.
    auto otherTable = MakeTable(other.get(), otherRow);
    ASSERT_TRUE(otherTable->Open());

    // Inserts of two sessions interleave; each reads back its own key.
    row.Set(wxS("a"), 1);
    ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    otherRow.Set(wxS("b"), 1);
    ASSERT_EQ(1, otherTable->Insert()) << other->GetErrorMessage();
    ASSERT_TRUE(other->CommitTrans());
    EXPECT_EQ(1, table->GetLastInsertID());
    EXPECT_EQ(2, otherTable->GetLastInsertID());
    row.Set(wxS("c"), 1);
    ASSERT_EQ(1, table->Insert());
    ASSERT_TRUE(db_->CommitTrans());
    EXPECT_EQ(3, table->GetLastInsertID());
    EXPECT_EQ(2, otherTable->GetLastInsertID());

    // The key is the row's key.
    row = Row();
    row.id = 3;
    ASSERT_TRUE(table->QueryOnKeyFields()) << db_->GetErrorMessage();
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(wxString(wxS("c")), wxString(row.name));
}

TEST_P(LiveDialect, NotNullAndUniqueChanges) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    CreateWithGeneratedKey(*table);
    ASSERT_TRUE(table->SetNotNull(wxS("Type"))) << db_->GetErrorMessage();
    ASSERT_TRUE(table->MakeUnique(wxS("Name"))) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    ASSERT_TRUE(table->Open());

    row.Set(wxS("once"), 1);
    ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
    // A second insert with the same name must not report one row. The unique constraint added
    // above rejects it.
    EXPECT_EQ(28, table->Insert()) << "the same name again";
    ASSERT_TRUE(db_->CommitTrans());
    // A NULL Type breaks the not-null change. The rollback discards the failed statement, so Count
    // sees only the first row.
    EXPECT_FALSE(
        db_->ExecSql(wxS("INSERT INTO ") + table->GetTableName() + wxS(" (Name, Type) VALUES ('other', NULL)")));
    db_->RollbackTrans();
    EXPECT_EQ(1u, table->Count());
}

TEST_P(LiveDialect, FilteredViewTakesInsertsAndUpdates) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    CreateWithGeneratedKey(*table);
    // The table becomes a view named as before, over a base table that holds all rows. Both must
    // exist afterwards.
    ASSERT_TRUE(table->ConvertToFilteredView(wxS("Type = 1"))) << db_->GetErrorMessage();
    EXPECT_TRUE(db_->TableExists(table->GetBaseTableName()));
    ASSERT_TRUE(table->Open()) << db_->GetErrorMessage();

    // Rows go in through the view, keys and all.
    row.Set(wxS("shown"), 1);
    ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    EXPECT_EQ(1, table->GetLastInsertID());
    // A Type 2 row goes straight into the base table, past the view's filter. The view then counts
    // 1 row while the base table counts 2.
    ASSERT_TRUE(
        db_->ExecSql(wxS("INSERT INTO ") + table->GetBaseTableName() + wxS(" (Name, Type) VALUES ('hidden', 2)")))
        << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());

    EXPECT_EQ(1u, table->Count());
    ASSERT_TRUE(table->Query());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(wxString(wxS("shown")), wxString(row.name));
    EXPECT_FALSE(table->GetNext());

    row.Set(wxS("renamed"), 1);
    ASSERT_TRUE(table->Update()) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    row = Row();
    row.id = 1;
    ASSERT_TRUE(table->QueryOnKeyFields());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(wxString(wxS("renamed")), wxString(row.name));

    // Zero columns are enough for Count on the base table.
    ODBCDialectTable base(db_.get(), table->GetBaseTableName(), 0);
    EXPECT_EQ(2u, base.Count());

    // Converting again replaces the view (DROP VIEW IF EXISTS), and a
    // dropped view that is gone already is no error.
    ASSERT_TRUE(CreateViewOnBaseTable(db_.get(), table->GetTableName(), wxS("Type = 2"))) << db_->GetErrorMessage();
    EXPECT_EQ(1u, table->Count());
    EXPECT_TRUE(db_->DropViewIfExists(table->GetTableName()));
    // A second drop of the same view must still succeed.
    EXPECT_TRUE(db_->DropViewIfExists(table->GetTableName()));
    EXPECT_FALSE(db_->TableExists(table->GetTableName()));
}

TEST_P(LiveDialect, RenameAndDropBaseTableColumn) {
    Row row;
    auto table = MakeTable(db_.get(), row, wxS("Extra"));
    ASSERT_TRUE(table->CreateTable());
    // Renaming to the base name moves "Extra" to "TExtra", a T before the name.
    ASSERT_TRUE(table->RenameTable(table->GetBaseTableName())) << db_->GetErrorMessage();
    EXPECT_FALSE(db_->TableExists(wxS("Extra")));
    EXPECT_TRUE(db_->TableExists(wxS("TExtra")));

    // The view's name is given, and the column is dropped from its base table. A second drop fails
    // because the column is gone.
    ASSERT_TRUE(DropBaseTableColumn(db_.get(), table->GetTableName(), wxS("Type"))) << db_->GetErrorMessage();
    EXPECT_FALSE(DropBaseTableColumn(db_.get(), table->GetTableName(), wxS("Type"))) << "dropped already";
    // Without the Type column, an insert of ID and Name alone must work. The rollback then
    // discards it.
    ASSERT_TRUE(db_->ExecSql(wxS("INSERT INTO TExtra (ID, Name) VALUES (1, 'x')"))) << db_->GetErrorMessage();
    db_->RollbackTrans();
}

TEST_P(LiveDialect, TolerantStatements) {
    // PostgreSQL answers this with a notice, MariaDB with plain success.
    EXPECT_TRUE(ExecSqlTolerant(db_.get(), wxS("DROP TABLE IF EXISTS nothing"), true));
    // Dropping a missing table without IF EXISTS must fail. The rollback clears the failed
    // statement before the next one runs.
    EXPECT_FALSE(ExecSqlTolerant(db_.get(), wxS("DROP TABLE nothing"), false));
    db_->RollbackTrans();
    EXPECT_TRUE(ExecSqlTolerant(db_.get(), wxS("CREATE TABLE something (A INT)"), true));
    EXPECT_TRUE(db_->CommitTrans());
    EXPECT_TRUE(db_->TableExists(wxS("something")));
}

// Entry 0 of kLiveServers is the PostgreSQL server and entry 1 is the MariaDB server.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, LiveDialect, ::testing::Values(testdb::kLiveServers[0]), testdb::LiveServerName);
INSTANTIATE_TEST_SUITE_P(MariaDB, LiveDialect, ::testing::Values(testdb::kLiveServers[1]), testdb::LiveServerName);

} // namespace
