/*
 * Implements the stateless provider for the SQLite file store: it reports no server and no
 * external schema, lists, finds, adds and removes no connection records, and passes strings
 * through unchanged in both directions.
 */
#include "storage/DBProvider.h"

void NullDBProvider::SetCodingMode(int /*adminMode*/) {}

bool NullDBProvider::IsServerAvailable() {
    return false;
}

bool NullDBProvider::IsSchemaExternal() {
    return false;
}

int NullDBProvider::ListConnectionRecords(wxArrayString& /*names*/) {
    return 0;
}

bool NullDBProvider::HasConnectionRecord(const wxString& /*storedName*/) {
    return false;
}

// The answer is SQLite whatever coding mode was set, because SetCodingMode keeps nothing.
DBMSKind NullDBProvider::GetDBMSKind() {
    return DBMS_SQLITE;
}

wxString NullDBProvider::EncodeString(const wxString& text) {
    return text;
}

wxString NullDBProvider::DecodeString(const wxString& text) {
    return text;
}

NullConnectionRecord NullDBProvider::CreateConnectionRecord(const wxString& /*name*/) {
    return NullConnectionRecord();
}

bool NullDBProvider::AddConnectionRecord(const NullConnectionRecord& /*record*/) {
    return false;
}

bool NullDBProvider::RemoveConnectionRecord(const wxString& /*name*/) {
    return false;
}
