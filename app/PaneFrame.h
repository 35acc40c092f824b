// The top-level frame with navigation, content and output panes.
#pragma once

#include <wx/arrstr.h>
#include <wx/frame.h>

#include <functional>

class wxAuiNotebook;
class wxHtmlHelpController;
class wxNotebook;
class wxSplitterEvent;
class wxSizeEvent;
class wxSplitterWindow;
class wxTextCtrl;

/// Navigation pane on the left, content pane on the right, output pane below
/// both, plus status bar and an optional header window. A derived frame
/// supplies the panes through the hooks; the frame keeps its layout in the
/// per-user settings and serves the View and Help commands.
class PaneFrame : public wxFrame {
public:
    static constexpr int ID_FRAME = 100;
    static constexpr int ID_VERT_SPLITTER = 101;
    static constexpr int ID_HORZ_SPLITTER = 102;
    static constexpr int ID_OUTPUT_TEXT = 106;
    static constexpr int ID_CONTENT_NOTEBOOK = 108;
    static constexpr int ID_NAVIGATION_NOTEBOOK = 109;

    /// The output pane keeps at most this many characters, oldest dropped first.
    static constexpr size_t OutputCapacity = 29000;

    /// Opens a document with the desktop's default application; on failure
    /// says why in `reason` (may stay empty).
    using DocumentLauncher = std::function<bool(const wxString& path, wxString& reason)>;

    PaneFrame();
    ~PaneFrame() override;

    virtual wxWindow* GetNavigationPage(int index);
    virtual wxWindow* GetContentPage(int index);
    virtual wxWindow* CreateOutputPane();
    virtual wxWindow* GetHeaderWindow();
    virtual int GetContentPageCount() const;
    virtual int GetNavigationPageCount() const;
    virtual int GetMinimumPaneSize() const;
    virtual int GetDefaultNavigationWidth() const;
    virtual int GetDefaultOutputHeight() const;
    virtual int GetStatusFieldCount() const;
    virtual void ShowNavigationPane(bool show);
    virtual bool IsNavigationPaneShown() const;
    virtual void ShowContentPane(bool show);
    virtual bool IsContentPaneShown() const;
    virtual void ShowOutputPane(bool show);
    virtual bool IsOutputPaneShown() const;
    virtual void ShowStatusBar(bool show);
    virtual bool IsStatusBarShown() const;
    virtual void ShowToolBar(bool show);
    virtual bool IsToolBarShown() const;
    /// Appends a line to the output pane; the image index is not used by the text pane.
    virtual int AddOutputLine(const wxString& text, int image);
    /// The lines at once, as AddOutputLine one after the other would leave
    /// the pane.
    void AddOutputLines(const wxArrayString& lines);
    virtual void ClearOutput();
    /// Builds splitters, panes and status bar, then restores the layout.
    virtual bool CreateLayout();
    virtual bool LoadLayout();
    virtual void SaveLayout();
    virtual wxAuiNotebook* CreateContentNotebook();
    virtual wxString GetContentPageLabel(int index) const;
    virtual int GetSelectedContentPage() const;
    virtual wxNotebook* CreateNavigationNotebook();
    virtual wxString GetNavigationPageLabel(int index) const;
    virtual int GetNavigationNotebookStyle() const;
    virtual int GetSelectedNavigationPage() const;

    /// The installation folder, where the quick-start guide lives.
    void SetInstallFolder(const wxString& folder) { installFolder_ = folder; }
    const wxString& GetInstallFolder() const { return installFolder_; }
    /// Replaces how documents are opened; an empty function restores the default.
    static void SetDocumentLauncher(DocumentLauncher launcher);
    /// Opens the document through the current launcher. A launcher that
    /// cannot start one is reported in a message box naming the file, the
    /// launcher's reason and the file's folder.
    static bool LaunchDocument(const wxString& path);

    wxSplitterWindow* GetVerticalSplitter() const { return vertSplitter_; }
    wxSplitterWindow* GetHorizontalSplitter() const { return horzSplitter_; }
    wxHtmlHelpController* GetHelpController() const { return helpController_; }
    wxTextCtrl* GetOutputText() const { return outputText_; }
    wxAuiNotebook* GetContentNotebook() const { return contentNotebook_; }
    wxNotebook* GetNavigationNotebook() const { return navigationNotebook_; }
    int GetVerticalSashPosition() const { return vertSashPosition_; }
    int GetHorizontalSashPosition() const { return horzSashPosition_; }

protected:
    /// The navigation notebook if any, else the single navigation window.
    wxWindow* NavigationPane() const;
    /// The content notebook if any, else the first content page.
    wxWindow* ContentPane() const;

    void OnVertSashChanged(wxSplitterEvent& event);
    void OnHorzSashChanged(wxSplitterEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnViewToolbar(wxCommandEvent& event);
    void OnViewStatusBar(wxCommandEvent& event);
    void OnViewNavigationPane(wxCommandEvent& event);
    void OnViewContentPane(wxCommandEvent& event);
    void OnViewOutputPane(wxCommandEvent& event);
    void OnUpdateViewToolbar(wxUpdateUIEvent& event);
    void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
    void OnUpdateViewNavigationPane(wxUpdateUIEvent& event);
    void OnUpdateViewContentPane(wxUpdateUIEvent& event);
    void OnUpdateViewOutputPane(wxUpdateUIEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnHelpIndex(wxCommandEvent& event);
    void OnHelpSearch(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);
    void OnHelpQuickstart(wxCommandEvent& event);

private:
    void SplitNavigationAndContent();
    void WriteWindowPlacement();
    /// The client size of a first start, which stored no size yet.
    wxSize DefaultClientSize() const;
    /// Sets the client size; wxDefaultCoord keeps that dimension.
    void SetStoredClientSize(int width, int height);
    /// Sets the client size, then keeps the window inside the work area.
    void ApplyStoredClientSize(int width, int height);
    void OnSize(wxSizeEvent& event);

    wxSplitterWindow* vertSplitter_ = nullptr;
    wxSplitterWindow* horzSplitter_ = nullptr;
    wxHtmlHelpController* helpController_ = nullptr;
    wxTextCtrl* outputText_ = nullptr;
    wxWindow* navigationWindow_ = nullptr;
    wxAuiNotebook* contentNotebook_ = nullptr;
    wxNotebook* navigationNotebook_ = nullptr;
    wxWindow* firstContentPage_ = nullptr;
    int vertSashPosition_ = 20;
    int horzSashPosition_ = 20;
    /// The window's size less its client size when it was last kept inside
    /// the work area: the window manager's frame and the bars.
    wxSize placedFrame_;
    wxString installFolder_;

    wxDECLARE_EVENT_TABLE();
};
