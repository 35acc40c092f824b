// How the item commands ask and tell the user without knowing any window.
#pragma once

#include "model/ImportRules.h"

#include <wx/string.h>

class ModelItem;

/// The questions and messages of the item commands. The main window answers
/// with message boxes and notices; tests script the answers.
class ItemCommandAsker {
public:
    /// A yes/no question; true for yes.
    virtual bool AskYesNo(const wxString& question) = 0;
    /// An error box; an empty caption takes the program's title.
    virtual void ShowError(const wxString& message, const wxString& caption = wxString()) = 0;
    /// A passing notice that needs no answer.
    virtual void ShowNotice(const wxString& title, const wxString& message) = 0;
    /// A menu command made the item: its name is offered for editing.
    virtual void EditNewItemName(ModelItem*) {}
    /// How model XML reads ask their four-answer questions.
    virtual ConfirmActionFunction GetConfirmFunction() = 0;

    /// A step that may take long begins: once it lasts, its progress shows
    /// with the message. Steps nest; an inner one adds to the outer one's.
    virtual void BeginProgress(const wxString& /*message*/) {}
    /// How far the step has come: done of total, or some way when total is
    /// 0 or less. As often as the step likes.
    virtual void TellProgress(long long /*done*/, long long /*total*/) {}
    /// The step begun last has ended.
    virtual void EndProgress() {}

protected:
    ~ItemCommandAsker() = default;
};
