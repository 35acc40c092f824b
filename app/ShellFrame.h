// The program's main window until the model-editing frame takes its place.
#pragma once

#include "app/PaneFrame.h"

class CaptionBar;
class RegistrySettings;

/// The three panes under the caption bar, with the help book from the
/// installation folder and the window layout restored and kept.
class ShellFrame : public PaneFrame {
public:
    /// Builds the whole window; `settings` may be null.
    explicit ShellFrame(RegistrySettings* settings);

    CaptionBar* GetCaptionBar() const { return captionBar_; }

    wxWindow* GetHeaderWindow() override;
    // No model, so no pages yet: both panes are empty notebooks.
    int GetContentPageCount() const override { return 0; }
    int GetNavigationPageCount() const override { return 0; }
    bool CreateLayout() override;

private:
    RegistrySettings* settings_ = nullptr;
    CaptionBar* captionBar_ = nullptr;
};
