// What the command line asks the program to open at start.
#pragma once

#include <wx/string.h>

#include <vector>

class wxCmdLineParser;

/// What the arguments ask for, judged before the toolkit starts.
enum class CommandLineVerdict : int {
    Start = 0,   ///< no option: start the program
    Usage = 1,   ///< "-h" or "--help": print the usage and end with status 0
    Refused = 2, ///< an unknown option: say so with the usage and end with status 2
    Version = 3, ///< "--version": print the name and version and end with status 0
};

/// Judges the arguments after the program's name. "--" ends the options; a
/// lone "-" is a file name. `text` gets the usage, or for a refusal the
/// one-line error followed by the usage, or the line of name and version;
/// each line ends with a newline.
CommandLineVerdict CheckCommandLine(const wxString& programName, const std::vector<wxString>& args, wxString& text);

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
