/*
 * Runs File > Import through the real dialog: a swapped-in chooser answers the given path, and a
 * queued box handler clicks the dialog's Import File button once it shows. Yes and the later
 * answers are queued after that handler, then the command is sent from the menu or directly.
 */
#include "ImportKeys.h"

#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ScopedSeam.h"

#include "app/CommandIds.h"
#include "dialogs/WinImportModel.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

namespace importkeys {

bool ImportThroughWindow(const wxString& path, const std::vector<int>& later, bool fromMenu) {
    const auto chooser = testseam::Swap(SetImportFileChooser, ImportFileChooser([path](wxWindow*, wxString& chosen) {
                                            chosen = path;
                                            return true;
                                        }));
    bool ended = false;
    apprun::Boxes().Then([&ended](wxDialog* dialog) {
        // Deferred with CallAfter so the click runs inside the dialog's own modal loop, after the
        // handler has returned.
        dialog->CallAfter([dialog, &ended] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the import dialog to show");
            dialog->Raise();
            guitest::Settle();
            wxWindow* button = dialog->FindWindow(WinImportModel::ID_IMPORT_FILE);
            ASSERT_NE(nullptr, button);
            wxUIActionSimulator mouse;
            mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
            mouse.MouseClick();
            ended = guitest::PumpUntil([dialog] { return !dialog->IsModal(); }, "the import to end the dialog");
            // When the click did not end the dialog, it is cancelled so that its modal loop
            // returns and the test goes on.
            if (!ended)
                dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE; // shown for real
    });
    apprun::Boxes().Then(wxID_YES);
    for (int answer : later)
        apprun::Boxes().Then(answer);
    // Chosen from the File menu with keys, as a user does; at a logout the
    // command comes from a handler, where no key reaches the menu bar.
    if (fromMenu)
        EXPECT_TRUE(ChooseFromMenuBar('f', {wxS("Import...")}));
    else
        apprun::Command(CommandIds::FileImport);
    // An answer still queued means a box that was expected never came. Dropping it keeps it from
    // answering a later test's box.
    EXPECT_EQ(0u, apprun::Boxes().DropPending());
    return ended;
}

} // namespace importkeys
