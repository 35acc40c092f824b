// ODBC drivers and data sources of the server back end: which installed
// driver serves each DBMS kind, and the current user's data sources through
// which models on a database server are reached.
#pragma once

#include "platform/ODBCConnection.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

/// How a DBMS kind shows in ODBC driver descriptions, and the administrative
/// database that an administration data source of that kind connects to.
struct DBMSNameEntry {
    wxString name;
    wxString adminDatabase;
};

/// The server DBMS kinds (1 Oracle, 4 SQL Server, 5 MySQL, 6 PostgreSQL),
/// walked in ascending kind order. Built on first use, never changed.
const std::map<int, DBMSNameEntry>& DBMSNames();

/// The Name of a kind, or an empty text for a kind that is not listed.
wxString DBMSDisplayName(int kind);

/// The driver chosen for one DBMS kind.
struct ODBCDriverInfo {
    int kind = 0;
    wxString driverName; ///< the description under which the driver manager lists it
    wxString dbmsName;   ///< the kind's Name in DBMSNames
};

/// Finds, for each DBMS kind, the installed ODBC driver to use, and keeps
/// what it found: a driver installed later is seen only for kinds that had
/// none before. The process has one list (Get); tests may make their own.
class ODBCDriverList {
public:
    ODBCDriverList() = default;
    virtual ~ODBCDriverList() = default;
    ODBCDriverList(const ODBCDriverList&) = delete;
    ODBCDriverList& operator=(const ODBCDriverList&) = delete;

    /// The list of the process, alive until exit.
    static ODBCDriverList& Get();

    /// The driver chosen for the kind, or an empty text when there is none.
    virtual wxString GetDriverName(SQLHENV henv, int kind);
    /// The kind's Name when a driver for it is installed, else an empty text.
    virtual wxString GetDBMSName(SQLHENV henv, int kind);
    /// Fills driverName and dbmsName for info.kind.
    virtual bool FindDriver(SQLHENV henv, ODBCDriverInfo& info);
    /// Replaces the list's contents by one record per kind with an
    /// installed driver, in ascending kind order.
    virtual void ListDrivers(SQLHENV henv, std::vector<std::unique_ptr<ODBCDriverInfo>>& list);

    /// Whether candidate takes the place of the driver taken so far: one
    /// that names "unicode", a shorter one, or the first one at all.
    static bool IsPreferredDriver(const wxString& current, const wxString& candidate);

private:
    bool SearchInstalledDrivers(SQLHENV henv, ODBCDriverInfo& info);

    std::vector<ODBCDriverInfo> cache_;
};

/// One data source: DSN, login, server, database and DBMS kind. Every text
/// is checked when it is set: a value that could add an attribute to a
/// data source or a connection string (";", "=", braces, a control
/// character) or that is longer than ODBC allows is refused, never cut,
/// and the old value stays.
class ODBCDataSource {
public:
    explicit ODBCDataSource(const wxString& dsn = wxString());
    virtual ~ODBCDataSource() = default;

    virtual bool SetServer(const wxString& server);
    virtual wxString GetServer() const;
    virtual bool SetDatabase(const wxString& database);
    virtual wxString GetDatabase() const;
    virtual void SetDBMSKind(int kind);
    virtual int GetDBMSKind() const;

    /// At most 32 characters; brackets are refused too, as the name heads
    /// a section of the ODBC ini file.
    bool SetDsn(const wxString& dsn);
    /// At most 107 characters.
    bool SetUserID(const wxString& userID);
    /// At most 31 characters. It is never written into the data source:
    /// the driver gets it when a connection is opened.
    bool SetPassword(const wxString& password);

    const wxString& GetDsn() const { return info_.GetDsn(); }
    const wxString& GetUserID() const { return info_.GetUserID(); }
    const wxString& GetPassword() const { return info_.GetPassword(); }
    /// What a connection through this data source needs.
    const ODBCConnectInfo& GetConnectInfo() const { return info_; }

    /// No ";", "=", braces or control characters (NUL included).
    static bool IsSafeValue(const wxString& text);

private:
    ODBCConnectInfo info_;
    wxString server_;
    wxString database_;
    int kind_ = ODBC_DBMS_MYSQL;
};

/// Adds, reconfigures, removes and lists the current user's data sources,
/// and turns model names into data-source names and back. Model data
/// sources are named "OVXVLM" + the encoded model name, administration ones
/// (administration mode on) "OVXADM" + the encoded name.
///
/// The data sources are written into the user's ODBC ini file through the
/// driver manager's profile functions: the drivers here ship no setup
/// library that could take the installer's attribute list.
class ODBCDataSourceManager {
public:
    enum Request { AddRequest = 1, ConfigureRequest = 2, RemoveRequest = 3 };

    ODBCDataSourceManager();
    virtual ~ODBCDataSourceManager();
    ODBCDataSourceManager(const ODBCDataSourceManager&) = delete;
    ODBCDataSourceManager& operator=(const ODBCDataSourceManager&) = delete;

    /// Null when no environment could be allocated.
    virtual SQLHENV GetHenv() const;
    virtual void SetAdminMode(bool adminMode);
    virtual bool IsAdminMode() const;
    /// Whether the name begins with "OVXADM" (case-sensitive).
    virtual bool IsAdminDataSource(const wxString& name) const;
    /// In administration mode the data source's database becomes the
    /// administrative database of its kind first (the caller's object changes).
    virtual bool AddDataSource(ODBCDataSource& ds);
    /// Rewrites the values of a data source that exists.
    virtual bool ConfigureDataSource(ODBCDataSource& ds);
    virtual bool RemoveDataSource(const wxString& dsn);
    /// Appends the decoded names of the data sources of the current mode;
    /// the number appended.
    virtual unsigned ListDataSources(wxArrayString& names);
    virtual bool DataSourceExists(const wxString& name);
    /// The DBMS kind whose Name occurs in the data source's driver
    /// description; 0 when it is not found or no Name matches.
    virtual int GetDataSourceDBMS(const wxString& name);
    virtual wxString EncodeDataSourceName(const wxString& modelName) const;
    virtual wxString DecodeDataSourceName(const wxString& dsn) const;

    /// The keyword-and-value list of a data source: DSN, DATABASE (the DSN
    /// when no database is set, lower case on PostgreSQL), SERVER when set,
    /// UID when set and not SQL Server. Each pair ends with ";" on MySQL and
    /// a NUL elsewhere; the list ends with two NULs. No password is listed.
    static wxString BuildAttributes(const ODBCDataSource& ds);

protected:
    /// Adds, reconfigures or removes a data source with the driver chosen
    /// for its kind.
    bool ConfigDataSource(ODBCDataSource& ds, int request);
    /// Finds a data source by name ignoring case; name takes the stored
    /// form and driver the driver description.
    bool FindDataSource(wxString& name, wxString& driver);
    bool FetchDataSource(SQLUSMALLINT direction, wxString& name, wxString& description);

private:
    ODBCEnvironment environment_;
    bool adminMode_ = false;
};
