// What the user saw of a progress dialog over the main window.
#pragma once

#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "app/MainFrame.h"

#include <wx/eventfilter.h>
#include <wx/progdlg.h>

/// While it lives: the shown progress dialog's text, and how often the main
/// window and the dialog were painted under it.
class ProgressWatch : public wxEventFilter {
public:
    ProgressWatch() { wxEvtHandler::AddFilter(this); }
    ~ProgressWatch() override { wxEvtHandler::RemoveFilter(this); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_PAINT)
            return Event_Skip;
        wxGenericProgressDialog* shown = ShownDialog();
        if (!shown)
            return Event_Skip;
        message = shown->GetMessage();
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        if (top == shown) {
            ++dialogPaints;
        } else if (top == apprun::Frame()) {
            ++framePaints;
        }
        return Event_Skip;
    }

    wxString message;
    int dialogPaints = 0;
    int framePaints = 0;

private:
    static wxGenericProgressDialog* ShownDialog() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown())
                return dialog;
        return nullptr;
    }
};

/// A ProgressWatch that pictures the screen once, the first time the main
/// window is painted under the progress dialog after it has shown a while.
class PicturedProgressWatch : public ProgressWatch {
public:
    int FilterEvent(wxEvent& event) override {
        const int result = ProgressWatch::FilterEvent(event);
        if (!pictured && dialogPaints > 2 && framePaints > 0) {
            pictured = true;
            picture = ScreenImage(wxGetClientDisplayRect());
        }
        return result;
    }
    bool pictured = false;
    wxImage picture;
};
