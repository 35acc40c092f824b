// Which back end serves the models, and how connection names are stored.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "storage/DBConnection.h"

/// Tells the database manager and the connection manager which back end
/// serves the models and how names are stored. This edition always answers
/// the SQLite file store (NullDBProvider).
class DBProvider {
public:
    virtual ~DBProvider() = default;
    /// Administration (true) or model (false) names for the calls that follow.
    virtual void SetCodingMode(int adminMode) = 0;
    /// Whether a database server is reachable at all.
    virtual bool IsServerAvailable() = 0;
    /// Whether the schema is kept outside the model (a server's own tables).
    virtual bool IsSchemaExternal() = 0;
    /// Appends the connection names of the current coding mode; their count.
    virtual int ListConnectionRecords(wxArrayString& names) = 0;
    virtual bool HasConnectionRecord(const wxString& storedName) = 0;
    virtual DBMSKind GetDBMSKind() = 0;
    virtual wxString EncodeString(const wxString& text) = 0;
    virtual wxString DecodeString(const wxString& text) = 0;
};

/// A data-source description of the null provider: holds nothing.
class NullConnectionRecord {
public:
    virtual ~NullConnectionRecord() = default;
    virtual wxString GetName() const { return wxString(); }
    virtual wxString GetServer() const { return wxString(); }
    virtual int GetDBMSKind() const { return 0; }
    virtual void SetName(const wxString& /*name*/) {}
    virtual void SetServer(const wxString& /*server*/) {}
    virtual void SetDBMSKind(int /*kind*/) {}
    void SetExtra(const wxString& /*extra*/) {}
    void SetDescription(const wxString& /*description*/) {}
};

/// The provider of this edition: the SQLite file store, no data sources,
/// names unchanged. It has no state.
class NullDBProvider : public DBProvider {
public:
    void SetCodingMode(int adminMode) override;
    bool IsServerAvailable() override;
    bool IsSchemaExternal() override;
    int ListConnectionRecords(wxArrayString& names) override;
    bool HasConnectionRecord(const wxString& storedName) override;
    DBMSKind GetDBMSKind() override;
    wxString EncodeString(const wxString& text) override;
    wxString DecodeString(const wxString& text) override;

    NullConnectionRecord CreateConnectionRecord(const wxString& name);
    bool AddConnectionRecord(const NullConnectionRecord& record);
    bool RemoveConnectionRecord(const wxString& name);
};
