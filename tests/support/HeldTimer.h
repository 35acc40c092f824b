// A window's own timer held while a test looks at the window: on a loaded
// machine the time a window gives itself can run out while the test is
// still pumping events on its way to look, and the window changes or goes
// under it.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/weakref.h>

#include <memory>
#include <utility>
#include <vector>

namespace guitest {

/// While it holds, every timer event of a window of type Owner is kept
/// instead of handled; RunOut hands the kept ones back to their windows in
/// order and lets later ones through, so each window does what its time
/// running out does, only later. Made before the window starts its timer
/// (for a window made at start-up, before the application's OnInit).
template <class Owner>
class HeldTimer final : public wxEventFilter {
public:
    HeldTimer() { wxEvtHandler::AddFilter(this); }
    /// A test that ends early still lets the windows' time run out.
    ~HeldTimer() override {
        wxEvtHandler::RemoveFilter(this);
        RunOut();
    }
    HeldTimer(const HeldTimer&) = delete;
    HeldTimer& operator=(const HeldTimer&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (!holding_ || event.GetEventType() != wxEVT_TIMER)
            return Event_Skip;
        auto* owner = dynamic_cast<Owner*>(event.GetEventObject());
        if (!owner)
            return Event_Skip;
        kept_.emplace_back(wxWeakRef<Owner>(owner), std::unique_ptr<wxEvent>(event.Clone()));
        return Event_Processed;
    }

    /// How many timer events are kept now.
    size_t Kept() const { return kept_.size(); }

    /// The windows' time runs out: now for the events kept, as it comes
    /// for later ones. A window gone meanwhile gets nothing.
    void RunOut() {
        holding_ = false;
        for (auto& [owner, event] : kept_)
            if (owner)
                owner->GetEventHandler()->QueueEvent(event.release());
        kept_.clear();
    }

private:
    bool holding_ = true;
    std::vector<std::pair<wxWeakRef<Owner>, std::unique_ptr<wxEvent>>> kept_;
};

} // namespace guitest
