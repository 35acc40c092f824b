// Process-wide test seams swapped for one scope: whatever a test replaces
// (a file chooser, the progress delay, the translations, a variable of the
// environment) is put back when the scope ends, also when a failed ASSERT
// returns early, so no test leaks its stand-in into the next.
#pragma once

#include <wx/string.h>
#include <wx/utils.h>

#include <functional>
#include <utility>

namespace testseam {

/// Runs the restore function when the scope ends.
class Restore {
public:
    explicit Restore(std::function<void()> restore) : restore_(std::move(restore)) {}
    ~Restore() {
        if (restore_)
            restore_();
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    std::function<void()> restore_;
};

/// Hands the value to a setter that answers the value it replaces, and
/// hands that one back when the scope ends:
///   const auto kept = testseam::Swap(SetSaveModelFileChooser, chooser);
template <typename Setter, typename Value>
[[nodiscard]] Restore Swap(Setter setter, Value value) {
    auto previous = setter(std::move(value));
    return Restore([setter, previous = std::move(previous)]() mutable { setter(std::move(previous)); });
}

/// Keeps the variable's value, or its absence, for the scope's end.
[[nodiscard]] inline Restore KeepEnv(const wxString& name) {
    wxString value;
    const bool set = wxGetEnv(name, &value);
    return Restore([name, value, set] {
        if (set)
            wxSetEnv(name, value);
        else
            wxUnsetEnv(name);
    });
}

} // namespace testseam
