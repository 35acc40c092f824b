// Keys typed before a box appeared, kept from it.
#pragma once

#include <optional>

class wxDialog;

/// A box (a message box, a question, any modal window) answers only keys
/// typed once it is on screen: a key the X server stamped before the box
/// appeared, or typed while it was asked for but not yet there, never
/// reaches it, whether it was waiting in the queue behind the command that
/// asked or held across a busy step. Told of each box from before it shows
/// until its ShowModal returns, by the application's modal watch; a box
/// shown modally again from inside its own run counts twice.
/// Off X11, where there is no server time to compare by, keys go on as ever.
namespace KeysBeforeBox {

/// The box is about to be shown modally.
void BoxAsked(wxDialog* box);
/// Its ShowModal is returning.
void BoxGone(wxDialog* box);
/// Whether the GDK key event was typed before the newest box up appeared.
bool TypedBeforeTheBox(const void* gdkKeyEvent);
/// The X server's time now, by a round trip: every key it stamped earlier
/// was typed before. None off X11.
std::optional<unsigned> ServerTimeNow();

} // namespace KeysBeforeBox
