// The acknowledgements text installed beside the program.
#pragma once

#include <wx/dialog.h>

class RegistrySettings;
class wxInitDialogEvent;

/// Shows "Copyright.txt" from the installation folder, read-only.
class WinAcknowledgements : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinAcknowledgements);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10092;
    static constexpr int ID_TEXT = 10093;
    static constexpr int ID_CLOSE = 10094;
    static constexpr const wchar_t* FileName = L"Copyright.txt";
    static constexpr const wchar_t* UnreadableText = L"Unable to load text.";

    WinAcknowledgements();
    WinAcknowledgements(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                        long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// Must be set before the dialog is shown: the text is read when it starts.
    void SetSettings(RegistrySettings* settings) { settings_ = settings; }
    const wxString& GetText() const { return text_; }

    /// The file's lines, each ended by "\n", read with its encoding detected
    /// (a BOM, UTF-8, else the local code page); false when it cannot be read.
    static bool ReadTextFile(const wxString& path, wxString& text);

private:
    void LoadText(wxInitDialogEvent& event);
    /// Widens the box to the text's longest line.
    void FitTextWidth();
    void OnClose(wxCommandEvent& event);

    wxString text_;
    RegistrySettings* settings_ = nullptr;
};
