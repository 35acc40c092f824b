#include "ODBCIniFiles.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/wfstream.h>

#include <cstdlib>

namespace odbcini {
namespace {

wxString SystemFolder() {
    return testenv::TempDir() + wxS("/odbc-system");
}

// Each rewrite gets its own modification time, so no cached copy of an
// earlier list can pass for the new one.
void StampNewTime(const wxString& path) {
    static int step = 0;
    const wxDateTime when(time_t(1000000000 + 10 * ++step));
    wxFileName(path).SetTimes(&when, &when, nullptr);
}

// Every binary with these files points the driver manager at them before
// its first test, and so before its first ODBC call.
class IniFilesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Use(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new IniFilesEnvironment);

} // namespace

void Use() {
    wxFileName::Mkdir(SystemFolder(), 0700, wxPATH_MKDIR_FULL);
    setenv("ODBCSYSINI", SystemFolder().utf8_str(), 1);
    setenv("ODBCINI", UserIniPath().utf8_str(), 1);
    WriteDrivers({});
}

wxString InstalledDriver(const wxString& name) {
    wxFFileInputStream in(wxS("/etc/odbcinst.ini"));
    if (!in.IsOk())
        return wxString();
    wxFileConfig installed(in);
    return installed.Read(name + wxS("/Driver"), wxString());
}

void WriteDrivers(const std::vector<std::pair<wxString, wxString>>& drivers, bool withServerDrivers) {
    wxString text;
    auto add = [&text](const wxString& name, const wxString& library) {
        text << wxS("[") << name << wxS("]\nDriver=") << library << wxS("\n\n");
    };
    for (const auto& driver : drivers)
        add(driver.first, driver.second);
    if (withServerDrivers)
        for (const wchar_t* own : {L"PostgreSQL Unicode", L"MariaDB Unicode"})
            add(own, InstalledDriver(own));
    const wxString path = SystemFolder() + wxS("/odbcinst.ini");
    wxFFile file(path, wxS("w"));
    file.Write(text, wxConvUTF8);
    file.Close();
    StampNewTime(path);
}

wxString UserIniPath() {
    return testenv::TempDir() + wxS("/odbc-user.ini");
}

wxString UserIniText() {
    wxFFile file;
    wxString text;
    if (wxFileName::FileExists(UserIniPath()) && file.Open(UserIniPath(), wxS("r")))
        file.ReadAll(&text, wxConvUTF8);
    return text;
}

void ClearUserIni() {
    if (wxFileName::FileExists(UserIniPath()))
        wxRemoveFile(UserIniPath());
}

} // namespace odbcini
