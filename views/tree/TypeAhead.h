// The prefix that typing into the model tree looks for.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>

/// Joins the characters typed into the tree into the prefix of a name to go
/// to, by when they were typed rather than when the program got to them: a
/// character typed less than kJoinMs after the previous one goes on the
/// same prefix, one typed later starts a new one. A letter, digit or '_'
/// (or any printable character beyond ASCII) starts a prefix; once one runs,
/// any printable character goes on it, a blank too, so that whole names can
/// be typed. The same character typed again alone goes on to the next name
/// it starts; a prefix that nothing starts with is not kept.
class TypeAhead {
public:
    /// How long a prefix waits for its next character.
    static constexpr std::uint32_t kJoinMs = 500;

    /// What to look for: the first label from the selection on that starts
    /// with prefix, case aside; with afterCurrent, the selection itself is
    /// looked at last.
    struct Search {
        wxString prefix;
        bool afterCurrent = false;
    };

    /// The character typed at atMs (a millisecond clock that may wrap);
    /// keyTime tells the key's own time from the program's clock, which
    /// never join. None when the character is no part of a prefix now: the
    /// key keeps its own meaning in the tree.
    std::optional<Search> Typed(wchar_t ch, std::uint32_t atMs, bool keyTime);
    /// The search found a node: its prefix is the one to go on.
    void Found(const Search& search) { prefix_ = search.prefix; }

private:
    wxString prefix_;
    std::optional<std::uint32_t> last_;
    bool lastKeyTime_ = false;
};
