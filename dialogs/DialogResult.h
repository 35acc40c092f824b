// How a modal dialog ended, in the terms its opener acts on.
#pragma once

/// How a modal dialog ended, as its opener acts on it. Each dialog keeps its
/// own modal codes (some are fixed by the files and the tests that know
/// them) and maps them here with its static ResultOf.
enum class DialogResult {
    /// The dialog did its work.
    OK,
    /// The user left it; nothing is left to tell.
    Cancel,
    /// It did not do its work and has said why itself.
    Failed,
    /// The model may hold an error the dialog left for its opener: shown
    /// once the dialog has closed (nothing is shown when the model holds none).
    ModelError,
};

/// A dialog's mapping of its modal codes.
using DialogResultOf = DialogResult (*)(int code);
