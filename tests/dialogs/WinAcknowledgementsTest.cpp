// The acknowledgements text: encodings, a missing file and the dialog's box.
#include "DialogTestSupport.h"
#include "TestEnvironment.h"

#include "dialogs/WinAcknowledgements.h"
#include "platform/ConfigStore.h"
#include "platform/RegistrySettings.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Vendor and application names shared by the user store and the machine file path, so both resolve
// to the same settings location.
const wxString kVendor = wxS("Norvane Systems Inc.");
const wxString kApp = wxS("Orvex UVR");

// Opens in binary mode, so the bytes reach the file unchanged and any existing file is truncated.
// An empty string leaves an empty file. A failed ASSERT returns only from this helper, not from
// the calling test.
void WriteBytes(const wxString& path, const std::string& bytes) {
    wxFFile file(path, wxS("wb"));
    ASSERT_TRUE(file.IsOpened()) << path;
    if (!bytes.empty()) {
        ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
    }
}

// ReadTextFile returns true and replaces the text for every encoding. CRLF becomes LF, a
// byte-order mark is dropped, a missing final newline is added, and an empty file gives an empty
// string. A missing file returns false.
TEST(Acknowledgements, TextFilesInEveryEncodingReadTheSame) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e\r\nzweite Zeile";
    // A UTF-16 little-endian byte-order mark followed by 14 bytes, which is seven two-byte units.
    // The expected text therefore stops after one letter of the second line.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("G\0r\0\xFC\0\xDF\0e\0\n\0z\0", 14);
    const struct {
        const char* name;
        std::string bytes;
        wxString text;
    } cases[] = {
        {"utf8", utf8,
         wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                            "e\nzweite Zeile\n")},
        {"utf8 with bom", "\xEF\xBB\xBF" + utf8,
         wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                            "e\nzweite Zeile\n")},
        {"utf16 with bom", utf16,
         wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                            "e\nz\n")},
        {"one line with break", "only\n", wxS("only\n")},
        {"one line without break", "only", wxS("only\n")},
        {"empty", "", wxString()},
    };
    for (const auto& c : cases) {
        // Every case writes to the same path; WriteBytes truncates it first, so nothing from an
        // earlier case is left over.
        const wxString path = testenv::TempDir() + wxS("/ack.txt");
        WriteBytes(path, c.bytes);
        // Starting from "stale" shows the read replaces the output, which is clearest in the
        // empty-file case.
        wxString text = wxS("stale");
        EXPECT_TRUE(WinAcknowledgements::ReadTextFile(path, text)) << c.name;
        EXPECT_EQ(c.text, text) << c.name;
    }
    wxString text;
    EXPECT_FALSE(WinAcknowledgements::ReadTextFile(testenv::TempDir() + wxS("/missing.txt"), text));
}

TEST(Acknowledgements, TheBoxShowsTheInstalledFileOrTheReplacementText) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
    frame->Show();
    std::unique_ptr<wxFileConfig> store(ConfigStore::CreateUserStore(kVendor, kApp));
    RegistrySettings settings(kVendor, kApp, wxS("3.7.0"), store.get());

    // Builds a fresh dialog with the given settings, runs it modally and returns what its text box
    // shows.
    auto shown = [&](RegistrySettings* with) {
        WinAcknowledgements dialog(frame, WinAcknowledgements::ID_DIALOG, wxS("Acknowledgements"));
        dialog.SetSettings(with);
        wxString box;
        dialogtest::RunModal(dialog, [&] { box = dialogtest::Text(dialog, WinAcknowledgements::ID_TEXT)->GetValue(); });
        return box;
    };
    // No settings, then settings without an installation folder.
    EXPECT_EQ(wxS("Unable to load text."), shown(nullptr));
    // Settings with no install path also fall back to the replacement text.
    EXPECT_EQ(wxS("Unable to load text."), shown(&settings));

    const wxString install = testenv::TempDir() + wxS("/install");
    wxFileName::Mkdir(install, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString machine = ConfigStore::MachineFilePath(kVendor, kApp);
    wxFileName::Mkdir(wxFileName(machine).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Writes the machine file as one section with an Install Path key pointing at the temporary
    // install folder. The path goes in as UTF-8 because WriteBytes takes raw bytes.
    WriteBytes(machine, "[3.7.0/Regular]\nInstall Path=" + std::string(install.utf8_str()) + "\n");
    // An override counts only where its folder holds the help book.
    WriteBytes(install + wxS("/Orvex.htb"), "book");
    // The folder is known but the file is missing.
    EXPECT_EQ(wxS("Unable to load text."), shown(&settings));

    // The text ends with a newline in the box because ReadTextFile adds a missing final one.
    WriteBytes(install + wxS("/Copyright.txt"), "Thanks to\nall of you");
    EXPECT_EQ(wxS("Thanks to\nall of you\n"), shown(&settings));

    // The shipped text is laid out in lines of its own: each shows on one
    // line of the box, none broken again, and the longest fits the box.
    ASSERT_TRUE(wxCopyFile(wxS(ORVEX_COPYRIGHT_TEXT), install + wxS("/Copyright.txt")));
    {
        WinAcknowledgements dialog(frame, WinAcknowledgements::ID_DIALOG, wxS("Acknowledgements"));
        dialog.SetSettings(&settings);
        dialogtest::RunModal(dialog, [&] {
            wxTextCtrl* box = dialogtest::Text(dialog, WinAcknowledgements::ID_TEXT);
            // More than 40 lines shows the full shipped text was loaded, not the replacement.
            ASSERT_GT(box->GetNumberOfLines(), 40);
            wxString broken;
            int longest = 0;
            for (int line = 0; line < box->GetNumberOfLines(); ++line) {
                const int length = box->GetLineLength(line);
                longest = std::max(longest, box->GetTextExtent(box->GetLineText(line)).GetWidth());
                // A line shorter than two characters has no separate first and last character to
                // compare. It is skipped for the wrap check, but its width has already counted
                // toward longest.
                if (length < 2)
                    continue;
                // A line is unbroken when its first and last characters share a y coordinate. A
                // position that cannot be mapped comes back as wxDefaultPosition and also counts
                // as broken.
                const wxPoint first = box->PositionToCoords(box->XYToPosition(0, line));
                const wxPoint last = box->PositionToCoords(box->XYToPosition(length - 1, line));
                if (first == wxDefaultPosition || last == wxDefaultPosition || first.y != last.y)
                    broken << box->GetLineText(line) << wxS("\n");
            }
            EXPECT_TRUE(broken.empty()) << broken;
            // The widest line's pixel extent must fit inside the box's client width, so no line
            // needs horizontal room it lacks.
            EXPECT_GE(box->GetClientSize().GetWidth(), longest);
            guitest::SaveScreenshot(&dialog, wxS("acknowledgements"));
        });
    }
    frame->Destroy();
    guitest::Settle();
}

} // namespace
