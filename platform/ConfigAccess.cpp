/*
 * Thin wrappers over the global configuration store that never create it. Reads fall back to a
 * fixed value when there is no store, and every successful write is flushed at once.
 */
#include "platform/ConfigAccess.h"

#include <wx/confbase.h>

namespace {
// Never let a lookup create a store behind the application's back.
wxConfigBase* Store() {
    // Passing false makes Get answer null when no store was set, instead of creating a default
    // one.
    return wxConfigBase::Get(false);
}
} // namespace

int ReadConfigLong(const wxString& key, int defaultValue) {
    wxConfigBase* store = Store();
    if (!store)
        return 0;
    return static_cast<int>(store->ReadLong(key, defaultValue));
}

wxString ReadConfigString(const wxString& key, const wxString& defaultValue) {
    wxConfigBase* store = Store();
    if (!store)
        return wxString();
    return store->Read(key, defaultValue);
}

bool WriteConfigLong(const wxString& key, long value) {
    wxConfigBase* store = Store();
    if (!store || !store->Write(key, value))
        return false;
    // The value only counts as written once the flush has reached the backing file.
    return store->Flush();
}

bool WriteConfigString(const wxString& key, const wxString& value) {
    wxConfigBase* store = Store();
    if (!store || !store->Write(key, value))
        return false;
    return store->Flush();
}
