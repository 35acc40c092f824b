#include "app/StartupOptions.h"

#include <wx/cmdline.h>
#include <wx/filename.h>

void StartupOptions::OnInitCmdLine(wxCmdLineParser& parser) {
    static const wxCmdLineEntryDesc description[] = {
        {wxCMD_LINE_PARAM, nullptr, nullptr, "input file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        wxCMD_LINE_DESC_END,
    };
    parser.SetDesc(description);
}

bool StartupOptions::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.GetParamCount() == 0)
        return true;
    wxFileName name(parser.GetParam(0));
    // By the time the line is read the program sits in its installation
    // folder; the user meant the folder they started it from.
    if (name.IsRelative() && !launchFolder_.empty())
        name.MakeAbsolute(launchFolder_);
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
