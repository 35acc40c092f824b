// Which modal windows of the program are up, for work that must not run
// under one.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

/// Sees every dialog of the program from the moment it is shown modally
/// until its ShowModal returns: the toolkit's own message boxes and file
/// choosers too, which never count as modal to wxDialog::IsModal. Hooks are
/// asked newest first, so the application makes this one before any other:
/// a hook that answers a dialog without showing it then comes first, and
/// this one sees only dialogs that are really shown, each Enter with its Exit.
/// A key typed before such a dialog appeared never reaches it.
///
/// What runs a loop of its own without ShowModal counts too: a pop-up menu
/// from its opening until it closes, a progress dialog while it is shown,
/// and any window handed to Hold (the splash) while it is shown.
class ModalWatch : public wxModalDialogHook, public wxEventFilter {
public:
    ModalWatch();
    ~ModalWatch() override;

    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    /// Whether a modal dialog, pop-up menu, progress dialog or held window
    /// is up now.
    bool Any() const;
    /// Counts the window as up for as long as it exists and is shown.
    void Hold(wxWindow* window);
    /// Called once something that counted may have gone: from inside the
    /// closing dialog's ShowModal, from the closing menu, or while a window
    /// is destroyed (which still counts then). The callee asks Any() again
    /// once the event at hand is over. An empty function stops the calls.
    void SetOnAllClosed(std::function<void()> callback) { onAllClosed_ = std::move(callback); }
    /// From now on every dialog is answered Cancel without being shown:
    /// the program is ending and nobody is there to answer.
    void RefuseAll() { refusing_ = true; }
    /// Cancels every modal dialog that is up, newest first: each ShowModal
    /// returns wxID_CANCEL once control is back in its loop.
    void CancelAll();
    /// The pop-up menus up now, oldest first.
    std::vector<wxMenu*> OpenPopups() const;

    int FilterEvent(wxEvent& event) override;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // Weak: a dialog destroyed without its Exit never counts again.
    std::vector<wxWeakRef<wxDialog>> open_;
    std::vector<wxWeakRef<wxWindow>> held_;
    // Pop-up menus from their open to their close; weak, as a menu may go
    // without its close.
    std::vector<wxWeakRef<wxMenu>> popups_;
    std::function<void()> onAllClosed_;
    bool refusing_ = false;
};
