#include "views/tree/TypeAhead.h"

namespace {

// The characters the toolkit's own tree searches with, and any beyond
// ASCII, which mean nothing else to the tree.
bool Starts(wchar_t ch) {
    if (ch < 0x80)
        return (ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || ch == L'_';
    return ch >= 0xa0;
}

// Inside a name: everything but control characters.
bool GoesOn(wchar_t ch) {
    return ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0);
}

} // namespace

std::optional<TypeAhead::Search> TypeAhead::Typed(wchar_t ch, std::uint32_t atMs, bool keyTime) {
    // Unsigned, so that a clock that wrapped still gives the time between.
    const bool joins = last_ && keyTime == lastKeyTime_ && atMs - *last_ < kJoinMs;
    if (!joins)
        prefix_.clear();
    if (prefix_.empty() ? !Starts(ch) : !GoesOn(ch))
        return std::nullopt;
    last_ = atMs;
    lastKeyTime_ = keyTime;
    Search search;
    if (prefix_.length() == 1 && prefix_[0] == ch) {
        search.prefix = prefix_;
        search.afterCurrent = true;
    } else {
        search.prefix = prefix_ + wxUniChar(ch);
        search.afterCurrent = search.prefix.length() == 1;
    }
    return search;
}
