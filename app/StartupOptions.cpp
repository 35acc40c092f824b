#include "app/StartupOptions.h"

#include "platform/ProductSettingsKeys.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {
const wxCmdLineEntryDesc kInputFile = {wxCMD_LINE_PARAM,
                                       nullptr,
                                       nullptr,
                                       "input file",
                                       wxCMD_LINE_VAL_STRING,
                                       wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE};

wxString UsageText(const wxString& programName) {
    // The help switch is described here only: the start-up parser never
    // sees an option, as the line is judged before the toolkit starts.
    const wxCmdLineEntryDesc description[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help message and exit", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the program's name and version and exit", wxCMD_LINE_VAL_NONE, 0},
        kInputFile,
        wxCMD_LINE_DESC_END,
    };
    wxString name = programName;
    wxChar* argv[] = {const_cast<wxChar*>(name.wx_str()), nullptr};
    wxCmdLineParser parser(1, argv);
    parser.SetDesc(description);
    wxString usage = parser.GetUsageString();
    if (!usage.EndsWith(wxS("\n")))
        usage += wxS("\n");
    return usage;
}
} // namespace

CommandLineVerdict CheckCommandLine(const wxString& programName, const std::vector<wxString>& args, wxString& text) {
    const wxString name = wxFileName(programName).GetFullName();
    for (const wxString& arg : args) {
        if (arg == wxS("--"))
            break;
        if (arg == wxS("-h") || arg == wxS("--help")) {
            text = UsageText(name);
            return CommandLineVerdict::Usage;
        }
        if (arg == wxS("--version")) {
            text = wxString(ProductSettingsKeys::AppName) + wxS(" ") + ProductSettingsKeys::Version + wxS("\n");
            return CommandLineVerdict::Version;
        }
        if (arg.length() > 1 && arg[0] == '-') {
            text = wxString::Format(_("%s: unknown option '%s'"), name, arg) + wxS("\n") + UsageText(name);
            return CommandLineVerdict::Refused;
        }
    }
    text.clear();
    return CommandLineVerdict::Start;
}

void StartupOptions::OnInitCmdLine(wxCmdLineParser& parser) {
    static const wxCmdLineEntryDesc description[] = {
        kInputFile,
        wxCMD_LINE_DESC_END,
    };
    parser.SetDesc(description);
}

bool StartupOptions::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.GetParamCount() == 0)
        return true;
    wxString path = parser.GetParam(0);
    // By the time the line is read the program sits in its installation
    // folder; the user meant the folder they started it from. Joined as
    // text, not normalised: a ".." after a link is where that link leads.
    if (!path.StartsWith(wxS("/")) && !launchFolder_.empty())
        path = (launchFolder_.EndsWith(wxS("/")) ? launchFolder_ : launchFolder_ + wxS("/")) + path;
    const wxFileName name(path);
    // A folder is not a model file.
    if (name.GetFullName().empty() || !name.FileExists())
        return true;
    modelPath_ = name.GetFullPath();
    mode_ = StartupMode::File;
    return true;
}

wxString StartupOptions::GetStartupModelPath() {
    if (mode_ != StartupMode::File)
        modelPath_.clear();
    return modelPath_;
}
