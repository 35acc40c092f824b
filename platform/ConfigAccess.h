// Reading and writing per-user values through the program's global
// configuration store, relative to its current path (the version key).
#pragma once

#include <wx/confbase.h>
#include <wx/string.h>

/// Answers the stored number, the default when the key is missing, and 0
/// when there is no configuration store at all.
int ReadConfigLong(const wxString& key, int defaultValue);

/// Answers the stored text, the default when the key is missing, and the
/// empty text when there is no configuration store at all.
wxString ReadConfigString(const wxString& key, const wxString& defaultValue);

/// Stores and flushes the value; false without a store or when it fails.
bool WriteConfigLong(const wxString& key, long value);

/// Stores and flushes the text; false without a store or when it fails.
bool WriteConfigString(const wxString& key, const wxString& value);

/// Stores and flushes a text that holds a path, escaped by the store (see
/// ConfigEscapeScope); false without a store or when it fails.
bool WriteConfigPath(const wxString& key, const wxString& value);

/// While it lives, the store escapes what it writes. The user's store keeps
/// most values as written, but a path may hold a line break (or a
/// backslash), which written plainly would end the line and cut the entry;
/// the store reads escapes back either way.
class ConfigEscapeScope {
public:
    explicit ConfigEscapeScope(wxConfigBase* config) : config_(config), style_(config ? config->GetStyle() : 0) {
        if (config_)
            config_->SetStyle(style_ & ~wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
    }
    ~ConfigEscapeScope() {
        if (config_)
            config_->SetStyle(style_);
    }
    ConfigEscapeScope(const ConfigEscapeScope&) = delete;
    ConfigEscapeScope& operator=(const ConfigEscapeScope&) = delete;

private:
    wxConfigBase* config_;
    long style_;
};
