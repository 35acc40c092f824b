// Temporary ODBC ini files for a test process: the driver manager reads its
// driver list and the user's data sources from them instead of /etc and the
// account's home folder.
#pragma once

#include <wx/string.h>

#include <utility>
#include <vector>

namespace odbcini {

/// Points ODBCSYSINI and ODBCINI at files under the test's temporary
/// folder. The driver manager keeps the driver-list folder it saw first, so
/// this must run before the process's first ODBC call: a binary linking
/// these helpers does it before its first test. The driver list then
/// holds the installed PostgreSQL and MariaDB drivers under their own names,
/// which the test servers connect with.
void Use();

/// The driver and setup library of an installed driver, as /etc/odbcinst.ini
/// registers it ("PostgreSQL Unicode", "MariaDB Unicode").
wxString InstalledDriver(const wxString& name);

/// Rewrites the driver list: the drivers in this order, each name with its
/// library, and at the end the installed test-server drivers when asked.
void WriteDrivers(const std::vector<std::pair<wxString, wxString>>& drivers, bool withServerDrivers = true);

/// The user's ini file and its text (empty when there is none).
wxString UserIniPath();
wxString UserIniText();
/// Starts the user's data sources afresh.
void ClearUserIni();

} // namespace odbcini
