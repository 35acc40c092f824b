// Where the per-user and machine-wide settings files live on Linux.
#pragma once

#include <wx/string.h>

class wxFileConfig;

namespace ConfigStore {

/// The per-user settings file: $XDG_CONFIG_HOME/<vendor>/<app>.conf (default ~/.config).
wxString UserFilePath(const wxString& vendor, const wxString& app);

/// The machine-wide settings file: the one in the first folder of
/// $XDG_CONFIG_DIRS (default /etc/xdg) that holds it, in the order given;
/// where none does, the path in the first folder.
wxString MachineFilePath(const wxString& vendor, const wxString& app);

/// Opens the per-user store, creating its folder; the caller owns it.
wxFileConfig* CreateUserStore(const wxString& vendor, const wxString& app);

/// Opens the machine-wide store for reading; null when the file does not exist.
wxFileConfig* OpenMachineStore(const wxString& vendor, const wxString& app);

} // namespace ConfigStore
