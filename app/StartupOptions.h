// What the command line asks the program to open at start.
#pragma once

#include <wx/string.h>

class wxCmdLineParser;

/// How the program starts: with a model file named on the command line or
/// with a new, empty model.
enum class StartupMode : int {
    File = 1,
    None = 3,
};

/// Holds the model file named on the command line. The application forwards
/// the toolkit's command-line hooks here; the only thing declared is the
/// optional, repeatable "input file" parameter, so no switch is offered.
class StartupOptions {
public:
    StartupOptions() = default;

    /// The folder the program was started from; a relative name on the
    /// command line is resolved against it, not against the installation
    /// folder that start-up moves into.
    void SetLaunchFolder(const wxString& folder) { launchFolder_ = folder; }
    const wxString& GetLaunchFolder() const { return launchFolder_; }

    void OnInitCmdLine(wxCmdLineParser& parser);
    /// Takes the first parameter when it names an existing regular file;
    /// every further parameter is ignored. Always true.
    bool OnCmdLineParsed(wxCmdLineParser& parser);
    /// The named file, or the empty text (a new model) when none was named.
    wxString GetStartupModelPath();
    StartupMode GetMode() const { return mode_; }

private:
    wxString modelPath_;
    wxString launchFolder_;
    StartupMode mode_ = StartupMode::None;
};
