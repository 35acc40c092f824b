// Small model databases for the query tests, built from SQL in the test.
#pragma once

#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "storage/SQLiteConnection.h"
#include "TestEnvironment.h"

namespace sqlfixture {

// The tables the numeric queries read, as a model file creates them.
constexpr const wchar_t* kCriterionTable =
    L"CREATE TABLE Criterion(ID INTEGER PRIMARY KEY NOT NULL, ParentID INTEGER, Name VARCHAR(120) UNIQUE, "
    L"Comments VARCHAR(2048), IsPreferredHigher INTEGER, Type INTEGER);";
constexpr const wchar_t* kDecisionMakerTable =
    L"CREATE TABLE DecisionMaker(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120) UNIQUE, "
    L"Password VARCHAR(120), Type INTEGER, Comments VARCHAR(2048));";
constexpr const wchar_t* kDMRulerTable =
    L"CREATE TABLE DMRuler(ID INTEGER PRIMARY KEY NOT NULL, DecisionMakerID INTEGER NOT NULL, "
    L"CriterionID INTEGER NOT NULL, Name VARCHAR(120), Comments VARCHAR(2048), Type INTEGER);";
constexpr const wchar_t* kDMRulerValuesTable =
    L"CREATE TABLE DMRulerValues(DMRulerID INTEGER NOT NULL, DecisionMakerID INTEGER NOT NULL, Val DOUBLE);";

/// A fresh database file in the test's temporary folder, opened, with the
/// statements run in order.
inline std::unique_ptr<DBConnection> Open(const wxString& name, std::initializer_list<wxString> statements) {
    const wxString path = wxFileName(testenv::TempDir(), name + L".orvex").GetFullPath();
    if (wxFileExists(path))
        wxRemoveFile(path);
    auto connection = std::make_unique<SQLiteConnection>();
    EXPECT_TRUE(connection->Open(path));
    for (const wxString& sql : statements)
        EXPECT_TRUE(connection->ExecSql(sql)) << sql;
    connection->CommitTrans();
    return connection;
}

/// INSERT of a criterion; parent 2147483647 marks the root.
inline wxString Criterion(int id, int parent, wxString name) {
    name.Replace(L"'", L"''");
    return wxString::Format(L"INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                            L"VALUES (%d, %d, '%s', '', 1, 0)",
                            id, parent, name);
}

} // namespace sqlfixture
