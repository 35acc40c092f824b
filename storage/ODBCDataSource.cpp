/*
 * Keeps the user's ODBC data sources for models and for their administration. It finds the
 * installed driver for each supported DBMS kind, encodes model names into data-source names, and
 * writes, changes, lists and removes data sources in the user's ODBC.INI through the installer
 * functions. ODBCDriverList is a process-wide cache of driver names by kind, and ODBCDataSource
 * holds the checked connection values. ODBCDataSourceManager turns those values into an attribute
 * list, parses the list back into pairs and writes each pair as a key of the data source's section
 * while user-DSN mode is set. The manager's admin mode decides whether names carry the model or
 * the administration prefix, so it must be set before encoding, adding or listing.
 */
#include "storage/ODBCDataSource.h"

#include "platform/ODBCWideText.h"

#include <odbcinst.h>

namespace {

const wchar_t* const kModelPrefix = L"OVXVLM";
const wchar_t* const kAdminPrefix = L"OVXADM";
// Both prefixes are six characters long, and DecodeDataSourceName strips this many.
const size_t kPrefixLength = 6;
// This is the buffer size passed to the enumeration calls. Each buffer gets one more zero slot, so
// the text stays terminated even when the call fills it.
const SQLSMALLINT kNameBufferChars = 1024;

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

size_t UTF16Length(const wxString& text) {
    // The converted text carries a terminator, so one is subtracted before the count is compared
    // with the length limits.
    return ODBCToUTF16(text).size() - 1;
}

bool IsAsciiAlnum(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only upper-case hex digits are read, matching the %02X that EncodeDataSourceName writes; -1
// marks a non-digit.
int HexValue(wxUniChar c) {
    if (c >= '0' && c <= '9')
        return int(c.GetValue() - '0');
    if (c >= 'A' && c <= 'F')
        return int(c.GetValue() - 'A') + 10;
    return -1;
}

// The installer functions act on the user's ini file only while the
// configuration mode says so; the mode is process-wide, so it goes back.
class UserDsnMode {
public:
    UserDsnMode() {
        // When the current mode can't be read, both user and system mode are assumed, so the
        // destructor still has a mode to restore.
        if (!SQLGetConfigMode(&previous_))
            previous_ = ODBC_BOTH_DSN;
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~UserDsnMode() { SQLSetConfigMode(previous_); }
    UserDsnMode(const UserDsnMode&) = delete;
    UserDsnMode& operator=(const UserDsnMode&) = delete;

private:
    UWORD previous_ = ODBC_BOTH_DSN;
};

struct Attribute {
    wxString key;
    wxString value;
};

// Splits a list made by BuildAttributes back into its pairs.
std::vector<Attribute> ParseAttributes(const wxString& list, int kind) {
    // ODBC_DBMS_MYSQL lists separate their pairs with ';' and other kinds with a null; a null ends
    // a pair in both. The first empty pair, as made by the closing double null, stops the parse,
    // so "DSN=A\0DATABASE=A\0\0" gives two pairs.
    const wxUniChar separator = kind == ODBC_DBMS_MYSQL ? wxUniChar(';') : wxUniChar(0);
    std::vector<Attribute> pairs;
    wxString pair;
    for (size_t i = 0; i < list.length(); ++i) {
        const wxUniChar c = list[i];
        if (c != separator && c != 0) {
            pair += c;
            continue;
        }
        if (pair.empty())
            break;
        Attribute attribute;
        // Splitting at the first '=' keeps any later '=' in the value.
        attribute.key = pair.BeforeFirst('=', &attribute.value);
        pairs.push_back(attribute);
        pair.clear();
    }
    return pairs;
}

bool WriteProfileValue(const wxString& dsn, const wxString& key, const wxString& value) {
    const std::vector<SQLWCHAR> section = ODBCToUTF16(dsn);
    const std::vector<SQLWCHAR> entry = ODBCToUTF16(key);
    const std::vector<SQLWCHAR> text = ODBCToUTF16(value);
    const std::vector<SQLWCHAR> file = ODBCToUTF16(wxS("ODBC.INI"));
    // The section is the data-source name, so each call sets one key of that data source.
    return SQLWritePrivateProfileStringW(section.data(), entry.data(), text.data(), file.data());
}

// The PostgreSQL driver reads its server and user from keys of its own
// naming; its setup library would have translated ours.
const wchar_t* DriverKeyAlias(int kind, const wxString& key) {
    if (kind != ODBC_DBMS_POSTGRESQL)
        return nullptr;
    if (key == wxS("SERVER"))
        return L"Servername";
    if (key == wxS("UID"))
        return L"Username";
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

const std::map<int, DBMSNameEntry>& DBMSNames() {
    static const std::map<int, DBMSNameEntry> names = {
        {ODBC_DBMS_ORACLE, {wxS("Oracle"), wxString()}},
        {ODBC_DBMS_SQL_SERVER, {wxS("SQL Server"), wxS("master")}},
        {ODBC_DBMS_MYSQL, {wxS("MySQL"), wxS("mysql")}},
        {ODBC_DBMS_POSTGRESQL, {wxS("PostgreSQL"), wxS("postgres")}},
    };
    return names;
}

wxString DBMSDisplayName(int kind) {
    const auto& names = DBMSNames();
    const auto it = names.find(kind);
    return it == names.end() ? wxString() : it->second.name;
}

// ---------------------------------------------------------------------------

ODBCDriverList& ODBCDriverList::Get() {
    static ODBCDriverList list;
    return list;
}

bool ODBCDriverList::IsPreferredDriver(const wxString& current, const wxString& candidate) {
    // For example, with "X ANSI Driver" held, "X Unicode Driver" replaces it because it mentions
    // unicode. Any shorter name also replaces the held one, and so does any name when none is
    // held.
    return candidate.Lower().Contains(wxS("unicode")) || candidate.length() < current.length() || current.empty();
}

bool ODBCDriverList::SearchInstalledDrivers(SQLHENV henv, ODBCDriverInfo& info) {
    info.driverName.clear();
    info.dbmsName = DBMSDisplayName(info.kind);
    // An unknown kind, or no environment handle, gives no driver and leaves driverName empty.
    if (info.dbmsName.empty() || !henv)
        return false;

    std::vector<SQLWCHAR> description(kNameBufferChars + 1, 0);
    std::vector<SQLWCHAR> attributes(kNameBufferChars + 1, 0);
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (Succeeded(SQLDriversW(henv, direction, description.data(), kNameBufferChars, &descriptionLength,
                                 attributes.data(), kNameBufferChars, &attributesLength))) {
        // SQL_FETCH_FIRST starts the enumeration, and every later call asks for the next driver
        // until a call fails at the end of the list.
        direction = SQL_FETCH_NEXT;
        const wxString candidate = ODBCFromUTF16(description.data(), kNameBufferChars);
        // A candidate must contain the DBMS display name, and names containing the excluded word
        // are passed over.
        if (!candidate.Contains(info.dbmsName) || candidate.Contains(wxS("Microsoft")))
            continue;
        if (IsPreferredDriver(info.driverName, candidate))
            info.driverName = candidate;
    }
    return !info.driverName.empty();
}

bool ODBCDriverList::FindDriver(SQLHENV henv, ODBCDriverInfo& info) {
    // Only drivers that were found are cached, so a kind with no driver is searched again on each
    // call.
    for (const ODBCDriverInfo& cached : cache_) {
        if (cached.kind == info.kind) {
            info.driverName = cached.driverName;
            info.dbmsName = cached.dbmsName;
            return true;
        }
    }
    if (!SearchInstalledDrivers(henv, info))
        return false;
    cache_.push_back(info);
    return true;
}

wxString ODBCDriverList::GetDriverName(SQLHENV henv, int kind) {
    ODBCDriverInfo info;
    info.kind = kind;
    return FindDriver(henv, info) ? info.driverName : wxString();
}

wxString ODBCDriverList::GetDBMSName(SQLHENV henv, int kind) {
    ODBCDriverInfo info;
    info.kind = kind;
    return FindDriver(henv, info) ? info.dbmsName : wxString();
}

// Gives one entry for each DBMS kind that has an installed driver, in the ascending kind order of
// the map.
void ODBCDriverList::ListDrivers(SQLHENV henv, std::vector<std::unique_ptr<ODBCDriverInfo>>& list) {
    list.clear();
    for (const auto& entry : DBMSNames()) {
        auto info = std::make_unique<ODBCDriverInfo>();
        info->kind = entry.first;
        if (FindDriver(henv, *info))
            list.push_back(std::move(info));
    }
}

// ---------------------------------------------------------------------------

ODBCDataSource::ODBCDataSource(const wxString& dsn) {
    SetDsn(dsn);
}

bool ODBCDataSource::IsSafeValue(const wxString& text) {
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        // Refuses control characters, DEL and the characters ';', '=', '{' and '}', which delimit
        // or quote keys and values in attribute and connection strings.
        if (code < 0x20 || code == 0x7F || c == ';' || c == '=' || c == '{' || c == '}')
            return false;
    }
    return true;
}

bool ODBCDataSource::SetDsn(const wxString& dsn) {
    // Brackets are refused as well, because the data-source name becomes an ini section name, and
    // those are written in brackets.
    if (UTF16Length(dsn) > ODBCConnectInfo::kMaxDsnLength || !IsSafeValue(dsn) ||
        dsn.find_first_of(wxS("[]")) != wxString::npos)
        return false;
    info_.SetDsn(dsn);
    return true;
}

bool ODBCDataSource::SetUserID(const wxString& userID) {
    if (UTF16Length(userID) > ODBCConnectInfo::kMaxUserIDLength || !IsSafeValue(userID))
        return false;
    info_.SetUserID(userID);
    return true;
}

bool ODBCDataSource::SetPassword(const wxString& password) {
    if (UTF16Length(password) > ODBCConnectInfo::kMaxPasswordLength || !IsSafeValue(password))
        return false;
    info_.SetPassword(password);
    return true;
}

bool ODBCDataSource::SetServer(const wxString& server) {
    // Server and database have no length limit here, only the character check.
    if (!IsSafeValue(server))
        return false;
    server_ = server;
    return true;
}

wxString ODBCDataSource::GetServer() const {
    return server_;
}

bool ODBCDataSource::SetDatabase(const wxString& database) {
    if (!IsSafeValue(database))
        return false;
    database_ = database;
    return true;
}

wxString ODBCDataSource::GetDatabase() const {
    return database_;
}

void ODBCDataSource::SetDBMSKind(int kind) {
    kind_ = kind;
}

int ODBCDataSource::GetDBMSKind() const {
    return kind_;
}

// ---------------------------------------------------------------------------

ODBCDataSourceManager::ODBCDataSourceManager() = default;

ODBCDataSourceManager::~ODBCDataSourceManager() = default;

SQLHENV ODBCDataSourceManager::GetHenv() const {
    return environment_.GetHenv();
}

void ODBCDataSourceManager::SetAdminMode(bool adminMode) {
    adminMode_ = adminMode;
}

bool ODBCDataSourceManager::IsAdminMode() const {
    return adminMode_;
}

bool ODBCDataSourceManager::IsAdminDataSource(const wxString& name) const {
    // The check is case-sensitive, unlike ListDataSources, which compares the upper-cased name.
    return name.StartsWith(kAdminPrefix);
}

wxString ODBCDataSourceManager::EncodeDataSourceName(const wxString& modelName) const {
    // Letters and digits stay, '_' is doubled and every other character becomes its hex code
    // between underscores. For example, in model mode "a b_c" becomes the model prefix followed by
    // "a_20_b__c".
    wxString encoded = adminMode_ ? kAdminPrefix : kModelPrefix;
    for (const wxUniChar c : modelName) {
        if (IsAsciiAlnum(c))
            encoded += c;
        else if (c == '_')
            encoded += wxS("__");
        else
            encoded += wxString::Format(wxS("_%02X_"), unsigned(c.GetValue()));
    }
    return encoded;
}

wxString ODBCDataSourceManager::DecodeDataSourceName(const wxString& dsn) const {
    // Characters past U+00FF were encoded with more than two digits: up to
    // six are read back, so every encoded name decodes to what it was.
    wxString decoded;
    const size_t length = dsn.length();
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar c = dsn[i];
        if (c != '_') {
            decoded += c;
            continue;
        }
        // A doubled underscore is a literal '_'; a single one opens a hex escape.
        if (i + 1 < length && dsn[i + 1] == '_') {
            decoded += '_';
            ++i;
            continue;
        }
        size_t end = i + 1;
        wxUint32 code = 0;
        while (end < length && end - i <= 6 && HexValue(dsn[end]) >= 0)
            code = code * 16 + wxUint32(HexValue(dsn[end++]));
        const size_t digits = end - i - 1;
        // An escape is taken only when it has two to six digits, a closing '_' and a valid
        // non-surrogate code point. Otherwise the underscore is kept as it stands and scanning
        // resumes after it.
        if (digits >= 2 && digits <= 6 && end < length && dsn[end] == '_' && code <= 0x10FFFF &&
            (code < 0xD800 || code > 0xDFFF)) {
            decoded += wxUniChar(code);
            i = end;
        } else {
            decoded += c;
        }
    }
    // Decoding also runs over the prefix, which has no underscores, and then drops its six
    // characters.
    return decoded.Mid(kPrefixLength);
}

wxString ODBCDataSourceManager::BuildAttributes(const ODBCDataSource& ds) {
    const int kind = ds.GetDBMSKind();
    const wxString separator = kind == ODBC_DBMS_MYSQL ? wxString(wxS(";")) : wxString(wxUniChar(0));
    // Without an explicit database, the data-source name serves as the database name; the
    // ODBC_DBMS_POSTGRESQL kind gets it lower-cased.
    wxString database = ds.GetDatabase().empty() ? ds.GetDsn() : ds.GetDatabase();
    if (kind == ODBC_DBMS_POSTGRESQL)
        database.MakeLower();

    wxString list;
    list << wxS("DSN=") << ds.GetDsn() << separator;
    list << wxS("DATABASE=") << database << separator;
    if (!ds.GetServer().empty())
        list << wxS("SERVER=") << ds.GetServer() << separator;
    // The user ID is left out for the ODBC_DBMS_SQL_SERVER kind.
    if (!ds.GetUserID().empty() && kind != ODBC_DBMS_SQL_SERVER)
        list << wxS("UID=") << ds.GetUserID() << separator;
    if (kind == ODBC_DBMS_MYSQL)
        list << wxUniChar(0);
    // The list ends in a double null; ODBC_DBMS_MYSQL pairs end with ';', so that kind gets two
    // nulls appended. For example, another kind gives "DSN=A\0DATABASE=A\0\0".
    list << wxUniChar(0);
    return list;
}

bool ODBCDataSourceManager::ConfigDataSource(ODBCDataSource& ds, int request) {
    const wxString& dsn = ds.GetDsn();
    // The setters refuse unsafe values; this guards the object's defaults.
    if (dsn.empty() || !ODBCDataSource::IsSafeValue(ds.GetServer()) || !ODBCDataSource::IsSafeValue(ds.GetDatabase()) ||
        !ODBCDataSource::IsSafeValue(ds.GetUserID()))
        return false;
    // The driver is looked up by kind even for removal, so a data source whose kind can't be found
    // is never removed.
    const wxString driver = ODBCDriverList::Get().GetDriverName(GetHenv(), ds.GetDBMSKind());
    if (driver.empty())
        return false;

    // From here on, the installer calls act on user data sources, and the destructor restores the
    // previous mode on every return.
    UserDsnMode userMode;
    const std::vector<SQLWCHAR> section = ODBCToUTF16(dsn);
    if (request == RemoveRequest)
        return SQLRemoveDSNFromIniW(section.data());
    // Any request other than add, configure or remove fails.
    if (request != AddRequest && request != ConfigureRequest)
        return false;

    if (request == AddRequest) {
        const std::vector<SQLWCHAR> driverName = ODBCToUTF16(driver);
        // A new section is first created with its driver; configuring writes its keys into the
        // existing section.
        if (!SQLWriteDSNToIniW(section.data(), driverName.data()))
            return false;
    }
    bool ok = true;
    const int kind = ds.GetDBMSKind();
    for (const Attribute& attribute : ParseAttributes(BuildAttributes(ds), kind)) {
        // The DSN pair is skipped because the data-source name is the section itself.
        if (attribute.key == wxS("DSN"))
            continue;
        // After the first failed write, the && skips all later writes and the result stays false.
        ok = ok && WriteProfileValue(dsn, attribute.key, attribute.value);
        if (const wchar_t* alias = DriverKeyAlias(kind, attribute.key))
            ok = ok && WriteProfileValue(dsn, alias, attribute.value);
    }
    // A half-written new data source would connect somewhere unintended.
    if (!ok && request == AddRequest)
        SQLRemoveDSNFromIniW(section.data());
    return ok;
}

bool ODBCDataSourceManager::AddDataSource(ODBCDataSource& ds) {
    if (adminMode_) {
        // In admin mode the administration database from DBMSNames replaces the model database. A
        // kind with none, such as ODBC_DBMS_ORACLE, keeps its own.
        const auto& names = DBMSNames();
        const auto it = names.find(ds.GetDBMSKind());
        if (it != names.end() && !it->second.adminDatabase.empty())
            ds.SetDatabase(it->second.adminDatabase);
    }
    return ConfigDataSource(ds, AddRequest);
}

bool ODBCDataSourceManager::ConfigureDataSource(ODBCDataSource& ds) {
    // Configuring applies only to a data source that already exists, which is found
    // case-insensitively.
    if (!DataSourceExists(ds.GetDsn()))
        return false;
    return ConfigDataSource(ds, ConfigureRequest);
}

bool ODBCDataSourceManager::RemoveDataSource(const wxString& dsn) {
    ODBCDataSource ds;
    if (!ds.SetDsn(dsn))
        return false;
    // The kind comes from the installed data source's driver. It is 0 when unknown, and
    // ConfigDataSource then finds no driver and fails.
    ds.SetDBMSKind(GetDataSourceDBMS(dsn));
    return ConfigDataSource(ds, RemoveRequest);
}

bool ODBCDataSourceManager::FetchDataSource(SQLUSMALLINT direction, wxString& name, wxString& description) {
    if (!GetHenv())
        return false;
    std::vector<SQLWCHAR> nameBuffer(kNameBufferChars + 1, 0);
    std::vector<SQLWCHAR> descriptionBuffer(kNameBufferChars + 1, 0);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    if (!Succeeded(SQLDataSourcesW(GetHenv(), direction, nameBuffer.data(), kNameBufferChars, &nameLength,
                                   descriptionBuffer.data(), kNameBufferChars, &descriptionLength)))
        return false;
    name = ODBCFromUTF16(nameBuffer.data(), kNameBufferChars);
    description = ODBCFromUTF16(descriptionBuffer.data(), kNameBufferChars);
    return true;
}

bool ODBCDataSourceManager::FindDataSource(wxString& name, wxString& driver) {
    wxString entry;
    wxString description;
    for (bool more = FetchDataSource(SQL_FETCH_FIRST, entry, description); more;
         more = FetchDataSource(SQL_FETCH_NEXT, entry, description)) {
        // Names match case-insensitively. On a match, name takes the stored spelling and driver
        // takes the driver description.
        if (entry.length() == name.length() && entry.IsSameAs(name, false)) {
            name = entry;
            driver = description;
            return true;
        }
    }
    return false;
}

bool ODBCDataSourceManager::DataSourceExists(const wxString& name) {
    wxString copy(name);
    wxString driver;
    return FindDataSource(copy, driver);
}

unsigned ODBCDataSourceManager::ListDataSources(wxArrayString& names) {
    names.clear();
    const wxString prefix = adminMode_ ? kAdminPrefix : kModelPrefix;
    wxString entry;
    wxString description;
    for (bool more = FetchDataSource(SQL_FETCH_FIRST, entry, description); more;
         more = FetchDataSource(SQL_FETCH_NEXT, entry, description)) {
        // Only names with the current mode's prefix count, and they are returned decoded without
        // the prefix.
        if (entry.Upper().StartsWith(prefix))
            names.Add(DecodeDataSourceName(entry));
    }
    return unsigned(names.size());
}

int ODBCDataSourceManager::GetDataSourceDBMS(const wxString& name) {
    wxString copy(name);
    wxString driver;
    if (!FindDataSource(copy, driver))
        return 0;
    // The first kind in ascending order whose display name appears in the driver description wins;
    // 0 means none matched.
    for (const auto& entry : DBMSNames())
        if (driver.Contains(entry.second.name))
            return entry.first;
    return 0;
}
