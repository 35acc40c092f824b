// Counts every answer a toolkit dialog is given, where GTK gives it: a
// message box answered by a key nobody typed for it shows nothing else.
#pragma once

#include "platform/ToolkitFunction.h"

#include <wx/dialog.h>

namespace boxanswers {

inline int& Count() {
    static int answers = 0;
    return answers;
}

inline int CountAnswer(void*, unsigned, const void*, void*) {
    ++Count();
    return 1;
}

/// Whether the box is on screen and has the keyboard.
inline bool OnScreenWithTheKeyboard(wxDialog* box) {
    static const auto mapped = FindToolkitFunction<int (*)(void*)>("gtk_widget_get_mapped");
    static const auto active = FindToolkitFunction<int (*)(void*)>("gtk_window_is_active");
    return box->GetHandle() && mapped && active && mapped(box->GetHandle()) && active(box->GetHandle());
}

/// Starts counting, once per program; false where GTK offers no hook.
inline bool Start() {
    static const bool counting = [] {
        const auto dialogType = FindToolkitFunction<unsigned long (*)()>("gtk_dialog_get_type");
        const auto classRef = FindToolkitFunction<void* (*)(unsigned long)>("g_type_class_ref");
        const auto lookup = FindToolkitFunction<unsigned (*)(const char*, unsigned long)>("g_signal_lookup");
        using Hook = int (*)(void*, unsigned, const void*, void*);
        const auto addHook = FindToolkitFunction<unsigned long (*)(unsigned, unsigned, Hook, void*, void (*)(void*))>(
            "g_signal_add_emission_hook");
        if (!dialogType || !classRef || !lookup || !addHook)
            return false;
        classRef(dialogType());
        return addHook(lookup("response", dialogType()), 0, &CountAnswer, nullptr, nullptr) != 0;
    }();
    return counting;
}

} // namespace boxanswers
