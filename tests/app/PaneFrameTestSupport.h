// A per-user store as start-up attaches it, and a frame with real panes.
#pragma once

#include "app/PaneFrame.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/aui/auibook.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

namespace panetest {

inline wxString StoreFile() {
    return ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
}

/// Attaches a store at the version key, as the application does.
inline void AttachStore() {
    wxFileConfig* store = ConfigStore::CreateUserStore(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    wxConfigBase::Set(store);
    store->SetPath(wxS("/3.7.0/"));
}

/// Detaches and deletes the store, which writes it to its file.
inline void DetachStore() {
    delete wxConfigBase::Set(nullptr);
}

/// A first start: no settings file at all.
inline void FreshStore() {
    DetachStore();
    if (wxFileName::FileExists(StoreFile()))
        wxRemoveFile(StoreFile());
    AttachStore();
}

/// One navigation window and two content pages, as a main window has.
class PagedFrame : public PaneFrame {
public:
    PagedFrame() { CreateLayout(); }

    wxWindow* GetNavigationPage(int index) override {
        if (index != 0)
            return nullptr;
        if (!tree)
            tree = new wxTreeCtrl(GetVerticalSplitter(), wxID_ANY);
        return tree;
    }
    wxWindow* GetContentPage(int index) override {
        if (index < 0 || index > 1 || !GetContentNotebook())
            return nullptr;
        if (!pages[index])
            pages[index] = new wxPanel(GetContentNotebook(), wxID_ANY);
        return pages[index];
    }
    wxString GetContentPageLabel(int index) const override { return wxString::Format(wxS("Page %d"), index + 1); }
    int GetNavigationPageCount() const override { return 1; }

    wxTreeCtrl* tree = nullptr;
    wxPanel* pages[2] = {nullptr, nullptr};
};

} // namespace panetest
