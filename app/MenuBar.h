// The main window's menu bar and toolbar, built from fixed tables.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/string.h>

class wxFrame;
class wxMenuBar;
class wxToolBar;

/// The six menus with every command, labels and help texts translated.
/// The caller owns the bar until it sets it on a frame.
wxMenuBar* BuildMenuBar();

/// Removes the commands this edition does not offer (their handlers may stay
/// bound), together with the separators that would be left doubled. Nothing
/// happens for a null bar.
void TrimMenuBar(wxMenuBar* menuBar);

/// Creates the toolbar (id 10001, "toolbar"), realises it and sets it on
/// the frame; answers it, or null without a frame.
wxToolBar* BuildToolBar(wxFrame* frame);

/// The embedded picture of a menu entry by its exact (case-sensitive)
/// name, such as "rc/graphics/save.xpm": 16 x 16 by default, drawn anew at
/// other sizes; an empty bundle for any other name.
wxBitmapBundle LoadMenuBitmap(const wxString& name);
