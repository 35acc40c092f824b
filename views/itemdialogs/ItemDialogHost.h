// What an item dialog opened over the main window asks of the window.
#pragma once

class ItemCommands;
class wxDialog;

/// The item commands through which an item dialog applies its edits, and
/// the registration by which a model failure met inside them ends the
/// dialog. The window's ModelController provides both.
class ItemDialogHost {
public:
    virtual ItemCommands& GetCommands() = 0;
    /// The modal dialog that a model failure inside a command ends; none
    /// unregisters it.
    virtual void SetModalDialog(wxDialog* dialog) = 0;
    virtual wxDialog* GetModalDialog() const = 0;

protected:
    ~ItemDialogHost() = default;
};
