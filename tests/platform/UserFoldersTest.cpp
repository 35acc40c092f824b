/*
 * Checks how a per-user folder and the settings file path are taken from the XDG variables: an
 * absolute value is used as it stands, and an unset, empty or relative one gives a fixed folder
 * under HOME. Each test takes a KeepEnv guard for every variable it changes and fixes HOME, so the
 * expected paths do not depend on the machine.
 */
#include "platform/ConfigStore.h"
#include "platform/UserFolders.h"

#include "ScopedSeam.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

namespace {

TEST(UserFolders, AnAbsoluteVariableIsTakenAndAnythingElseFallsBackUnderHome) {
    const auto keptHome = testseam::KeepEnv(wxS("HOME"));
    const auto keptState = testseam::KeepEnv(wxS("XDG_STATE_HOME"));
    wxSetEnv(wxS("HOME"), wxS("/home/ann"));
    struct Case {
        const wchar_t* value; // null: unset
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"/var/ann/state", L"/var/ann/state"},  {nullptr, L"/home/ann/.local/state"},
        {L"", L"/home/ann/.local/state"},        {L"state", L"/home/ann/.local/state"}, // relative: ignored
        {L"./state", L"/home/ann/.local/state"},                                        // relative: ignored
    };
    // Each case sets or unsets the variable before its call, so no case sees the value left by the
    // one before; the streamed value names the failing case.
    for (const Case& c : cases) {
        if (c.value)
            wxSetEnv(wxS("XDG_STATE_HOME"), c.value);
        else
            wxUnsetEnv(wxS("XDG_STATE_HOME"));
        // For "state": it is relative, so the result is HOME plus the fallback, "/home/ann" +
        // "/.local/state".
        EXPECT_EQ(wxString(c.folder), UserFolders::Base(wxS("XDG_STATE_HOME"), wxS(".local/state")))
            << (c.value ? c.value : L"(unset)");
    }
}

TEST(UserFolders, TheSettingsFileFollowsTheSameRule) {
    const auto keptHome = testseam::KeepEnv(wxS("HOME"));
    const auto keptConfig = testseam::KeepEnv(wxS("XDG_CONFIG_HOME"));
    wxSetEnv(wxS("HOME"), wxS("/home/ann"));
    wxSetEnv(wxS("XDG_CONFIG_HOME"), wxS("/etc/ann"));
    // The folder "/etc/ann" is followed by the vendor folder and the application name with
    // ".conf".
    EXPECT_EQ(wxS("/etc/ann/Vendor/App.conf"), ConfigStore::UserFilePath(wxS("Vendor"), wxS("App")));
    // A relative value would put the settings wherever the program was started.
    wxSetEnv(wxS("XDG_CONFIG_HOME"), wxS("config"));
    EXPECT_EQ(wxS("/home/ann/.config/Vendor/App.conf"), ConfigStore::UserFilePath(wxS("Vendor"), wxS("App")));
}

} // namespace
