// Keys typed before a box appeared, kept from it.
#pragma once

#include <optional>

class wxDialog;

/// A box (a message box, a question, any modal window) answers only keys
/// typed once a person could have seen it: a key the X server stamped before
/// the box appeared, or less than a moment after, or typed while it was
/// asked for but not yet there, never reaches it, whether it was waiting in
/// the queue behind the command that asked or held across a busy step; nor
/// does a key held down from before, its repeats or its release. Told of
/// each box from before it shows until its ShowModal returns, by the
/// application's modal watch; a box shown modally again from inside its own
/// run counts twice. Nothing is timed: a key is judged by its own time, so
/// the box takes at once any key typed once it has been up long enough.
/// Off X11, where there is no server time to compare by, keys go on as ever.
namespace KeysBeforeBox {

/// The box is about to be shown modally.
void BoxAsked(wxDialog* box);
/// Its ShowModal is returning.
void BoxGone(wxDialog* box);
/// Whether the GDK key event came too soon for the newest box up: before a
/// person could have seen it. Such a key is to be dropped.
bool TooSoonForTheBox(const void* gdkKeyEvent);
/// The X server's time now, by a round trip: every key it stamped earlier
/// was typed before. None off X11.
std::optional<unsigned> ServerTimeNow();

} // namespace KeysBeforeBox
