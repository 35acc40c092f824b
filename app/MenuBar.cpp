/*
 * Builds the main window's menu bar and toolbar from constant tables. Each menu is a MenuEntry
 * array that BuildMenu walks in order. It turns null labels into separators, translates labels and
 * help through the loaded catalogue, adds accelerators after a tab, and looks up pictures through
 * LoadMenuBitmap by a path made from the entry's short name. BuildMenuBar assembles six such
 * menus, and TrimMenuBar then works on the built bar, destroying entries by id together with the
 * separator before them so that no doubled separator is left. BuildToolBar does the same for a
 * table of ToolEntry rows, using the English constants of CommandLabels as tooltips.
 */
#include "app/MenuBar.h"

#include "app/CommandIds.h"
#include "app/MainWindowTexts.h"
#include "rc/graphics/Bundles.h"
#include "views/rulers/EditorPages.h"

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

namespace ids = CommandIds;

/// One row of a menu table. A null label is a separator; a submenu entry
/// carries the id and label of its single item.
struct MenuEntry {
    // Command id the entry sends; for a submenu row it is the id of the item that opens the
    // submenu in the parent menu.
    int id;
    // UTF-8 text kept untranslated in the table; Translated looks it up in the catalogue when the
    // menu is built. A null label makes the row a separator, and its other fields are then never
    // read.
    const char* label;
    // Appended after a tab, which is where wxWidgets reads a menu accelerator from; null gives a
    // label with no shortcut.
    const wchar_t* accelerator;
    // Help text for the status bar; null becomes an empty string through Translated.
    const char* help;
    // Short picture name such as save, which BuildMenu widens to rc/graphics/save.xpm, the form
    // LoadMenuBitmap matches. Submenu rows never read it.
    const wchar_t* bitmap;
    // Zero makes a plain item, a positive value makes the entry a submenu holding one item with
    // this id, and a negative value makes an empty submenu.
    int subId = 0;
    // Label of that single submenu item, translated like label; read only when subId is positive.
    const char* subLabel = nullptr;
};

// Only the null label matters here: BuildMenu tests it before reading any other field.
constexpr MenuEntry Separator{0, nullptr, nullptr, nullptr, nullptr};

// Labels and help texts are marked for the catalogue and translated when the
// menu is built. The help text of Paste keeps its long-standing spelling.
const MenuEntry FileMenu[] = {
    {ids::FileNewModel, wxTRANSLATE("&New Model..."), L"Ctrl+N", wxTRANSLATE("Create a new model"), L"newmodel"},
    {ids::FileOpenModel, wxTRANSLATE("&Open Model..."), L"Ctrl+O", wxTRANSLATE("Open a model"), L"openmodel"},
    {ids::FileSaveModel, wxTRANSLATE("&Save Model"), L"Ctrl+S", wxTRANSLATE("Save all changes"), L"save"},
    {ids::FileSaveModelAs, wxTRANSLATE("Save Model &As..."), nullptr,
     wxTRANSLATE("Save the current model to a different name"), nullptr},
    {ids::FileClose, wxTRANSLATE("&Close"), nullptr, nullptr, nullptr},
    Separator,
    {ids::FileImport, wxTRANSLATE("&Import..."), nullptr, wxTRANSLATE("Import and merge another model"), nullptr},
    {ids::FileExport, wxTRANSLATE("&Export..."), nullptr, wxTRANSLATE("Export part or all the model"), nullptr},
    Separator,
    // The recent-models history fills this submenu.
    {ids::FileRecentModels, wxTRANSLATE("Recent Models"), nullptr, nullptr, nullptr, -1},
    Separator,
    {ids::FileExit, wxTRANSLATE("E&xit"), nullptr, wxTRANSLATE("Quit the application"), nullptr},
};

// Cut, Copy, Paste and Delete carry pictures and share their ids with the matching buttons that
// BuildToolBar creates.
const MenuEntry EditMenu[] = {
    {ids::EditUndo, wxTRANSLATE("&Undo"), L"Ctrl+Z", wxTRANSLATE("Undo the last action"), nullptr},
    Separator,
    {ids::EditCut, wxTRANSLATE("Cu&t"), L"Ctrl+X", wxTRANSLATE("Cut the selected object and store it on the clipboard"),
     L"cut"},
    {ids::EditCopy, wxTRANSLATE("&Copy"), L"Ctrl+C", wxTRANSLATE("Copy the selected object to the clipboard"), L"copy"},
    {ids::EditPaste, wxTRANSLATE("&Paste"), L"Ctrl+V", wxTRANSLATE("Paste the object currently on the clipboared"),
     L"paste"},
    Separator,
    {ids::EditRename, wxTRANSLATE("&Rename"), L"F2", wxTRANSLATE("Rename the selected object"), nullptr},
    Separator,
    {ids::EditDelete, wxTRANSLATE("&Delete"), L"Del", wxTRANSLATE("Delete the currently selected object"), L"delete"},
    Separator,
    {ids::EditProperties, wxTRANSLATE("Pr&operties..."), L"Alt+Enter",
     wxTRANSLATE("Display the properties for the selected object"), nullptr},
    {ids::EditPreferences, wxTRANSLATE("Preferences..."), nullptr, wxTRANSLATE("Specify your application preferences"),
     nullptr},
};

// The function keys F4 to F12 go, in table order, to the five creation commands and the four
// navigation commands. TrimMenuBar later removes New Decision Maker Weighting, Edit Decision
// Makers, Change Password and Show Decision Maker Weights, together with the separator before Edit
// Decision Makers.
const MenuEntry ModelMenu[] = {
    {ids::ModelNewAlternative, wxTRANSLATE("New &Alternative"), L"F4", wxTRANSLATE("Create a new alternative"), L"alt"},
    {ids::ModelNewCriterion, wxTRANSLATE("New &Criterion"), L"F5", wxTRANSLATE("Create a new criterion"), L"crit"},
    {ids::ModelNewRating, wxTRANSLATE("New &Rating"), L"F6", wxTRANSLATE("Create a new rating"), L"meas"},
    {ids::ModelNewCriteriaWeighting, wxTRANSLATE("New Criteria &Weighting"), L"F7",
     wxTRANSLATE("Create a new weighting"), L"weight"},
    {ids::ModelNewDMWeighting, wxTRANSLATE("New &Decision Maker Weighting"), L"F8",
     wxTRANSLATE("Create a new decision maker weighting"), L"DMWeighting"},
    Separator,
    {ids::ModelNewReferenceAlternative, wxTRANSLATE("New Reference A&lternative"), nullptr,
     wxTRANSLATE("Create a new reference alternative for a reference rating"), L"RefAlternative"},
    {ids::ModelNewReferenceRating, wxTRANSLATE("New Reference Ratin&g"), nullptr,
     wxTRANSLATE("Create a new reference rating"), L"RefMeasurement"},
    Separator,
    {ids::ModelGenerate, wxTRANSLATE("Generate Ratings And Weightings..."), nullptr,
     wxTRANSLATE("Automatically generate ratings and weightings"), L"GenerateMeasurement"},
    Separator,
    {ids::ModelPreviousRating, wxTRANSLATE("Go To &Previous Rating"), L"F9",
     wxTRANSLATE("Navigate to the previous rating in the model tree"), L"MeasurementPrev"},
    {ids::ModelNextRating, wxTRANSLATE("Go To &Next Rating"), L"F10",
     wxTRANSLATE("Navigate to the next rating in the model tree"), L"MeasurementNext"},
    {ids::ModelPreviousWeighting, wxTRANSLATE("Go To Pre&vious Weighting"), L"F11",
     wxTRANSLATE("Navigate to the previous weighting in the model tree"), L"WeightingPrev"},
    {ids::ModelNextWeighting, wxTRANSLATE("Go To Ne&xt Weighting"), L"F12",
     wxTRANSLATE("Navigate to the next weighting in the model tree"), L"WeightingNext"},
    Separator,
    {ids::ModelEditDecisionMakers, wxTRANSLATE("&Edit Decision Makers..."), nullptr,
     wxTRANSLATE("Edit the decision makers for this model"), L"EditDM"},
    {ids::ModelChangePassword, wxTRANSLATE("C&hange Password..."), nullptr,
     wxTRANSLATE("Change your password for this model"), nullptr},
    Separator,
    {ids::ModelShowRatings, wxTRANSLATE("Show Ratings..."), nullptr,
     wxTRANSLATE("Show all or a subset of ratings for the model in tabular format"), nullptr},
    {ids::ModelShowCriteriaWeights, wxTRANSLATE("Show Criteria Weights..."), nullptr,
     wxTRANSLATE("Show local and global weights for criteria"), nullptr},
    {ids::ModelShowDMWeights, wxTRANSLATE("Show Decision Maker Weights..."), nullptr,
     wxTRANSLATE("Show normalized decision maker weights"), nullptr},
    Separator,
    {ids::ModelExpand, wxTRANSLATE("E&xpand Model"), nullptr, wxTRANSLATE("Expand all items in the model tree"),
     nullptr},
    {ids::ModelCollapse, wxTRANSLATE("Co&llapse Model"), nullptr, wxTRANSLATE("Collapse the model tree"), nullptr},
    Separator,
    {ids::ModelSolvePartial, wxTRANSLATE("&Solve Partial..."), nullptr, wxTRANSLATE("Solve all or part of the model"),
     nullptr},
    {ids::ModelSolveAll, wxTRANSLATE("Solve A&ll..."), nullptr, wxTRANSLATE("Solve the entire model"), L"solve"},
    Separator,
    {ids::ModelViewLog, wxTRANSLATE("View Log..."), nullptr, wxTRANSLATE("Open the log file for the current model"),
     nullptr},
};

// Each of the three Add rows becomes a submenu holding one Select item, whose id comes from subId.
// TrimMenuBar removes Add Decision Maker, Save Ruler and Save All Rulers again.
const MenuEntry RulerMenu[] = {
    {ids::RulerAddAlternative, wxTRANSLATE("Add Alternative"), nullptr, nullptr, nullptr, ids::RulerSelectAlternative,
     wxTRANSLATE("Select Alternative")},
    {ids::RulerAddCriterion, wxTRANSLATE("Add Criterion"), nullptr, nullptr, nullptr, ids::RulerSelectCriterion,
     wxTRANSLATE("Select Criterion")},
    {ids::RulerAddDecisionMaker, wxTRANSLATE("Add Decision Maker"), nullptr, nullptr, nullptr,
     ids::RulerSelectDecisionMaker, wxTRANSLATE("Select Decision Maker")},
    Separator,
    {ids::RulerShowAll, wxTRANSLATE("Sho&w All Items"), nullptr, nullptr, nullptr},
    {ids::RulerHideAll, wxTRANSLATE("Hi&de All Items"), nullptr, nullptr, nullptr},
    Separator,
    {ids::RulerSave, wxTRANSLATE("&Save Ruler"), L"Ctrl+S", wxTRANSLATE("Save the current ruler"), L"save"},
    {ids::RulerSaveAll, wxTRANSLATE("Save &All Rulers"), L"Ctrl+Shift+S", wxTRANSLATE("Save all opened rulers"),
     L"saveall"},
    Separator,
    {ids::RulerSetLeft, wxTRANSLATE("Set &Left"), nullptr,
     wxTRANSLATE("Set the current position to be the left position"), nullptr},
    {ids::RulerSetRight, wxTRANSLATE("Set &Right"), nullptr,
     wxTRANSLATE("Set the current position to be the right position"), nullptr},
    {ids::RulerClearLeft, wxTRANSLATE("Clear L&eft"), nullptr, wxTRANSLATE("Clear the current 'left' position"),
     nullptr},
    {ids::RulerClearRight, wxTRANSLATE("Clear R&ight"), nullptr, wxTRANSLATE("Clear the current 'right' position"),
     nullptr},
    {ids::RulerExpand, wxTRANSLATE("E&xpand"), nullptr,
     wxTRANSLATE("Expand ruler items on ruler to fit in entire area"), nullptr},
};

// Every View entry is a check entry, ticked when created.
const MenuEntry ViewMenu[] = {
    {ids::ViewToolbar, wxTRANSLATE("&Toolbar"), nullptr, wxTRANSLATE("Show/hide the toolbar"), nullptr},
    {ids::ViewStatusBar, wxTRANSLATE("&Status Bar"), nullptr, wxTRANSLATE("Show/hide the status bar"), nullptr},
    Separator,
    {ids::ViewNavigationPane, wxTRANSLATE("&Navigation Pane"), nullptr, wxTRANSLATE("Show/hide the navigation pane"),
     nullptr},
    {ids::ViewContentPane, wxTRANSLATE("&Content Pane"), nullptr, wxTRANSLATE("Show / hide the content pane"), nullptr},
    {ids::ViewOutputPane, wxTRANSLATE("&Output Pane"), nullptr, wxTRANSLATE("Show/hide the output pane"), nullptr},
};

// Contents opens on F1; Acknowledgements has no help text, so its status line stays empty.
const MenuEntry HelpMenu[] = {
    {ids::HelpContents, wxTRANSLATE("&Contents..."), L"F1", wxTRANSLATE("Display the help contents"), nullptr},
    {ids::HelpIndex, wxTRANSLATE("&Index..."), nullptr, wxTRANSLATE("Display the help index"), nullptr},
    {ids::HelpSearch, wxTRANSLATE("&Search..."), nullptr, wxTRANSLATE("Search the help file for specified words"),
     nullptr},
    {ids::HelpQuickstart, wxTRANSLATE("&Quickstart Guide..."), nullptr, wxTRANSLATE("Display the Quickstart Guide"),
     nullptr},
    Separator,
    {ids::HelpAcknowledgements, wxTRANSLATE("Ackno&wledgements..."), nullptr, nullptr, nullptr},
    {ids::HelpAbout, wxTRANSLATE("&About..."), nullptr, wxTRANSLATE("Show version information"), nullptr},
};

// A null pointer gives an empty string, so optional help texts and sub-labels go through the same
// call. The text is decoded as UTF-8 before the lookup, so the key is the very text that
// wxTRANSLATE left in the table.
wxString Translated(const char* text) {
    return text ? wxGetTranslation(wxString::FromUTF8(text)) : wxString();
}

// N is deduced from the array, so a table needs no separate count. The caller owns the returned
// menu until it is appended to a bar. kind applies to every plain item in the table, which is how
// the View menu becomes all check items.
template <size_t N>
wxMenu* BuildMenu(const MenuEntry (&entries)[N], wxItemKind kind) {
    auto* menu = new wxMenu;
    for (const MenuEntry& entry : entries) {
        if (!entry.label) {
            menu->AppendSeparator();
            continue;
        }
        wxString label = Translated(entry.label);
        if (entry.accelerator)
            label << wxS('\t') << entry.accelerator;
        // Submenu rows continue early, so they never get a picture or a check mark.
        if (entry.subId != 0) {
            auto* submenu = new wxMenu;
            // A negative subId, as on Recent Models, fails this test and leaves the submenu with
            // no items.
            if (entry.subId > 0)
                submenu->Append(entry.subId, Translated(entry.subLabel));
            menu->Append(entry.id, label, submenu, Translated(entry.help));
            continue;
        }
        // The item is built first rather than appended by id, so that its picture is set before it
        // joins the menu, as wxWidgets asks of menu item bitmaps.
        auto* item = new wxMenuItem(menu, entry.id, label, Translated(entry.help), kind);
        if (entry.bitmap)
            item->SetBitmap(LoadMenuBitmap(wxString(wxS("rc/graphics/")) + entry.bitmap + wxS(".xpm")));
        menu->Append(item);
        // The tick is set only after Append, once the item belongs to the menu. Every View entry
        // starts ticked, and the frame's update-UI handlers then set each mark from the real
        // state.
        if (kind == wxITEM_CHECK)
            item->Check(true);
    }
    return menu;
}

/// Destroys the separator right before the entry, if there is one.
void DestroySeparatorBefore(wxMenu* menu, int id) {
    size_t position = 0;
    // An id that is not in this menu, or an entry already at position 0, has no separator before
    // it. For example, once Add Decision Maker is gone, Save Ruler sits at position 6 and the
    // separator at position 5 is the one destroyed.
    if (!menu->FindChildItem(id, &position) || position == 0)
        return;
    wxMenuItem* before = menu->FindItemByPosition(position - 1);
    // Any other kind of item before the entry is left in place.
    if (before && before->IsSeparator())
        menu->Destroy(before);
}

// The presence check lets an id that is already gone be skipped rather than passed to Destroy.
void DestroyEntry(wxMenu* menu, int id) {
    if (menu->FindChildItem(id))
        menu->Destroy(id);
}

// One toolbar button, where a null tooltip makes the row a separator. translated chooses between a
// catalogue lookup and the English constant as it stands; kind defaults to a plain button, and the
// pane toggles use check buttons.
struct ToolEntry {
    int id;
    const wchar_t* tooltip;
    bool translated;
    Images::Xpm image;
    wxItemKind kind = wxITEM_NORMAL;
};

} // namespace

// The whole path is compared exactly, so callers pass the form BuildMenu produces. Each short
// picture name used in the menu tables has a row here. The table is a function-local static, built
// once and searched from the top.
wxBitmapBundle LoadMenuBitmap(const wxString& name) {
    static const struct {
        const wchar_t* name;
        Images::Xpm image;
    } kBitmaps[] = {
        {L"rc/graphics/newmodel.xpm", Images::NewModel},
        {L"rc/graphics/openmodel.xpm", Images::OpenModel},
        {L"rc/graphics/save.xpm", Images::Save},
        {L"rc/graphics/cut.xpm", Images::Cut},
        {L"rc/graphics/copy.xpm", Images::Copy},
        {L"rc/graphics/paste.xpm", Images::Paste},
        {L"rc/graphics/delete.xpm", Images::Delete},
        {L"rc/graphics/alt.xpm", Images::Alternative},
        {L"rc/graphics/crit.xpm", Images::Criterion},
        {L"rc/graphics/meas.xpm", Images::Rating},
        {L"rc/graphics/weight.xpm", Images::Weighting},
        {L"rc/graphics/DMWeighting.xpm", Images::DMWeighting},
        {L"rc/graphics/RefAlternative.xpm", Images::ReferenceAlternative},
        {L"rc/graphics/RefMeasurement.xpm", Images::ReferenceRating},
        {L"rc/graphics/GenerateMeasurement.xpm", Images::GenerateMeasurement},
        {L"rc/graphics/MeasurementPrev.xpm", Images::MeasurementPrev},
        {L"rc/graphics/MeasurementNext.xpm", Images::MeasurementNext},
        {L"rc/graphics/WeightingPrev.xpm", Images::WeightingPrev},
        {L"rc/graphics/WeightingNext.xpm", Images::WeightingNext},
        {L"rc/graphics/EditDM.xpm", Images::EditDecisionMakers},
        {L"rc/graphics/solve.xpm", Images::Solve},
        {L"rc/graphics/saveall.xpm", Images::SaveAll},
    };
    for (const auto& entry : kBitmaps)
        if (name == entry.name)
            return Images::Bundle(entry.image);
    return wxBitmapBundle();
}

// The menus go into the bar in the order users see them: File, Edit, Model, Ruler, View, Help.
// Only the View menu is built with check items.
wxMenuBar* BuildMenuBar() {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu(FileMenu, wxITEM_NORMAL), _("&File"));
    bar->Append(BuildMenu(EditMenu, wxITEM_NORMAL), _("&Edit"));
    bar->Append(BuildMenu(ModelMenu, wxITEM_NORMAL), _("&Model"));
    // Kept in a variable because its Expand entry is switched off once the menu is in the bar.
    wxMenu* ruler = BuildMenu(RulerMenu, wxITEM_NORMAL);
    bar->Append(ruler, _("&Ruler"));
    // Only a ruler that can expand its items enables this.
    ruler->Enable(ids::RulerExpand, false);
    bar->Append(BuildMenu(ViewMenu, wxITEM_CHECK), _("&View"));
    bar->Append(BuildMenu(HelpMenu, wxITEM_NORMAL), _("&Help"));
    return bar;
}

// A second call changes nothing more, because every destroy is guarded by a presence check and the
// Model block is skipped once Edit Decision Makers is gone.
void TrimMenuBar(wxMenuBar* menuBar) {
    if (!menuBar)
        return;
    // The same finding as the ruler pages use, so the menu trimmed here is
    // the menu they lend their context menus from.
    if (wxMenu* ruler = EditorPages::FindRulerMenu(menuBar)) {
        DestroyEntry(ruler, ids::RulerAddDecisionMaker);
        // This runs before Save Ruler is destroyed, since the separator is found from that entry's
        // position. Afterwards Hide All Items is followed only by the separator before Set Left.
        DestroySeparatorBefore(ruler, ids::RulerSave);
        DestroyEntry(ruler, ids::RulerSave);
        DestroyEntry(ruler, ids::RulerSaveAll);
    }
    wxMenu* model = nullptr;
    // FindItem also reports which menu holds the id, so the Model menu is found by its contents
    // rather than by its title or position.
    if (menuBar->FindItem(ids::ModelEditDecisionMakers, &model) && model) {
        // The separator goes first, while Edit Decision Makers still marks its place. For example,
        // Go To Next Weighting, separator, Edit Decision Makers, Change Password, separator, Show
        // Ratings ends up as Go To Next Weighting, separator, Show Ratings.
        DestroySeparatorBefore(model, ids::ModelEditDecisionMakers);
        DestroyEntry(model, ids::ModelEditDecisionMakers);
        DestroyEntry(model, ids::ModelChangePassword);
        DestroyEntry(model, ids::ModelNewDMWeighting);
        DestroyEntry(model, ids::ModelShowDMWeights);
    }
}

// Buttons carry tooltips only, each with an empty label. Their ids match the menu commands, so the
// same command and update-UI handlers serve both.
wxToolBar* BuildToolBar(wxFrame* frame) {
    if (!frame)
        return nullptr;
    namespace L = CommandLabels;
    // The rows with a zero id and a null tooltip are separators.
    const ToolEntry tools[] = {
        {ids::FileNewModel, L::NewModel, true, Images::NewModel},
        {ids::FileOpenModel, L::OpenModel, true, Images::OpenModel},
        {ids::FileSaveModel, L::SaveModel, true, Images::Save},
        {0, nullptr, false, nullptr},
        {ids::EditCut, L::Cut, true, Images::Cut},
        {ids::EditCopy, L::Copy, true, Images::Copy},
        {ids::EditPaste, L::Paste, true, Images::Paste},
        {ids::EditDelete, L::Delete, true, Images::Delete},
        {0, nullptr, false, nullptr},
        {ids::ModelNewAlternative, L::NewAlternative, true, Images::Alternative},
        {ids::ModelNewCriterion, L::NewCriterion, true, Images::Criterion},
        {ids::ModelNewRating, L::NewRating, true, Images::Rating},
        {ids::ModelNewCriteriaWeighting, L::NewCriteriaWeighting, true, Images::Weighting},
        {0, nullptr, false, nullptr},
        {ids::ModelNewReferenceAlternative, L::NewReferenceAlternative, false, Images::ReferenceAlternative},
        {ids::ModelNewReferenceRating, L::NewReferenceRating, false, Images::ReferenceRating},
        {0, nullptr, false, nullptr},
        {ids::ModelGenerate, L::GenerateRatings, false, Images::GenerateMeasurement},
        {0, nullptr, false, nullptr},
        {ids::ModelPreviousRating, L::GoToPreviousRating, false, Images::MeasurementPrev},
        {ids::ModelNextRating, L::GoToNextRating, false, Images::MeasurementNext},
        {ids::ModelPreviousWeighting, L::GoToPreviousWeighting, false, Images::WeightingPrev},
        {ids::ModelNextWeighting, L::GoToNextWeighting, false, Images::WeightingNext},
        {0, nullptr, false, nullptr},
        {ids::ModelSolveAll, L::SolveAll, true, Images::Solve},
        {0, nullptr, false, nullptr},
        {ids::ViewNavigationPane, L::ShowHideNavigationPane, false, Images::NavigationPane, wxITEM_CHECK},
        {ids::ViewContentPane, L::ShowHideContentPane, false, Images::ContentPane, wxITEM_CHECK},
        {ids::ViewOutputPane, L::ShowHideOutputPane, false, Images::OutputPane, wxITEM_CHECK},
    };
    // The frame's CreateToolBar makes the bar and sets it on the frame, so the frame owns it from
    // here on.
    wxToolBar* bar = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER, ids::ToolBar, wxS("toolbar"));
    if (!bar)
        return nullptr;
    for (const ToolEntry& tool : tools) {
        if (!tool.tooltip) {
            bar->AddSeparator();
            continue;
        }
        // Rows marked false show the English constant and are never looked up in the catalogue.
        const wxString tooltip = tool.translated ? wxGetTranslation(tool.tooltip) : wxString(tool.tooltip);
        bar->AddTool(tool.id, wxString(), Images::Bundle(tool.image), tooltip, tool.kind);
    }
    // Realize must follow the last AddTool for the added tools to be laid out and shown.
    bar->Realize();
    return bar;
}
