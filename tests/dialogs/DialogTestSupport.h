// Running one of the small dialogs modally with a script of actions.
#pragma once

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>

namespace dialogtest {

/// Shows the dialog modally, runs actions inside its loop, and ends it with
/// -1 if the actions left it open; answers the modal result.
inline int RunModal(wxDialog& dialog, const std::function<void()>& actions) {
    dialog.CallAfter([&dialog, actions] {
        guitest::Settle();
        actions();
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    return dialog.ShowModal();
}

/// Clicks the button as the user would (through its event handler).
inline void Click(wxWindow& dialog, int id) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(nullptr, button) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

inline wxTextCtrl* Text(wxWindow& dialog, int id) {
    return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
}

/// Types the text into the field: the field is marked modified.
inline void Type(wxWindow& dialog, int id, const wxString& text) {
    wxTextCtrl* field = Text(dialog, id);
    ASSERT_NE(nullptr, field) << id;
    field->SetValue(text);
    field->MarkDirty();
}

/// Presses Escape as the user does: on the display, so that it starts at the
/// control the dialog focused.
inline void PressEscape(wxDialog& dialog) {
    guitest::PressEscapeOnFocus(dialog);
}

/// Runs show() (which shows a dialog modally), presses key on the control the
/// dialog focuses and answers what the key did; a dialog the key left open
/// is ended with endCode.
inline guitest::DialogKeyResult PressOnFocus(int key, int endCode, const std::function<void()>& show) {
    guitest::DialogKeyResult result;
    guitest::ModalScript script;
    script.Then(guitest::PressKeyOnFocus(key, endCode, &result));
    show();
    EXPECT_EQ(0u, script.Pending()) << "no dialog was shown";
    return result;
}

} // namespace dialogtest
