/*
 * Runs queries and collects their rows as text, and sets up the per-test session: start a server,
 * empty its test database and open one connection. Start has to run first, because LoginInfo and
 * Connect read server_ and every connection they open is made from the session's one env_.
 * LoginInfo works on a copy of the server description, so overriding the database changes only
 * that login and never server_ itself.
 */
#include "LiveServers.h"

#include <iterator>

namespace testdb {

std::vector<std::vector<wxString>> Rows(ODBCConnection& db, const wxString& query) {
    std::vector<std::vector<wxString>> rows;
    const bool ran = db.ExecSql(query);
    EXPECT_TRUE(ran) << query << ": " << db.GetErrorMessage();
    ODBCCursor* statement = db.GetStatement();
    // A statement that failed, or one with no result columns, gives zero columns, so the loop
    // below never fetches and the result is an empty list.
    const int columns = ran && statement ? statement->ResultColumns() : 0;
    wchar_t text[1024];
    while (columns > 0 && db.GetNext()) {
        std::vector<wxString> row;
        for (int column = 1; column <= columns; ++column) {
            // The buffer is cleared before each read so that a NULL column, which leaves it
            // unwritten, reads as empty text rather than the previous column's value.
            text[0] = 0;
            // The size counts UTF-16 units of two bytes, leaving room for the terminator.
            db.GetData(SQLUSMALLINT(column), SQL_C_WCHAR, text, SQLLEN(std::size(text) - 1) * 2);
            row.emplace_back(text);
        }
        rows.push_back(std::move(row));
    }
    // Committing here ends the transaction the query opened, so a later statement on the same
    // connection sees the database afresh.
    db.CommitTrans();
    return rows;
}

void LiveServerSession::Start(const LiveServer& which) {
    wxString error;
    server_ = which.get(&error);
    // The test command starts these servers itself: one that cannot start
    // is a broken set-up, not a reason to skip.
    ASSERT_NE(server_, nullptr) << which.name << " could not start: " << error;
    dbms_ = which.dbms;
    ASSERT_TRUE(ResetDatabase(*server_, &error)) << error;
    ASSERT_TRUE(env_.IsOk());
    db_ = Connect();
    ASSERT_TRUE(db_->IsOpen()) << db_->GetErrorMessage();
}

ODBCConnectInfo LiveServerSession::LoginInfo(const wxString& database, const wxString& user,
                                             const wxString& password) const {
    // A copy, so that a database given by the caller never changes the session's own server
    // description.
    Server where = *server_;
    if (!database.empty())
        where.database = database;
    ODBCConnectInfo info;
    info.SetConnectionString(where.ConnectionString());
    // An empty user selects the server's user and its password together; any password passed with
    // it is then ignored.
    info.SetUserID(user.empty() ? server_->user : user);
    info.SetPassword(user.empty() ? server_->password : password);
    return info;
}

std::unique_ptr<ODBCConnection> LiveServerSession::Connect(const wxString& database, const wxString& user,
                                                           const wxString& password) {
    auto db = std::make_unique<ODBCConnection>(env_.GetHenv());
    db->Open(LoginInfo(database, user, password));
    return db;
}

} // namespace testdb
