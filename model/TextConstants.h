// Texts that several parts of the program show, store or compare.
//
// They are compile-time literals shared by the program and VLMLib. The
// translation catalogue is never loaded while globals are initialised, so the
// constants marked "translated" hold their English text; a catalogue loaded
// later does not change them.
#pragma once

namespace ItemTypeNames {
// Display name of item kind 1. ItemKindNames holds this very pointer, so its text shows wherever
// kinds are named by index. ItemKindPluralNames keeps its own literal, "alternatives", which has
// to be changed alongside it.
inline constexpr const wchar_t* AlternativeName = L"Alternative"; // translated
// ItemKindNames[2] points here and ItemKindPluralNames[2] reads "criteria". The singular and
// plural of one kind sit at the same index in the two arrays, nine entries each, with the empty
// text at 0 and at 8.
inline constexpr const wchar_t* CriterionName = L"Criterion";     // translated
inline constexpr const wchar_t* RatingName = L"Rating";           // translated
inline constexpr const wchar_t* WeightingName = L"Weighting";     // translated
// Index 6 of ItemKindNames. Unlike the names at indexes 1 to 4 and 7, it carries no "translated"
// mark.
inline constexpr const wchar_t* DecisionMakerWeightingName = L"Decision Maker Weighting";
inline constexpr const wchar_t* DecisionMakerName = L"Decision Maker"; // translated
// Not in ItemKindNames: kind 1 stands for both alternative flavours, so a reference alternative
// looked up by kind shows AlternativeName. This text is reached only by its own name.
inline constexpr const wchar_t* ReferenceAlternativeName = L"Reference Alternative";
// Index 5 of ItemKindNames, between weightings at 4 and decision maker weightings at 6. The array
// order is therefore not the order in which these names are declared.
inline constexpr const wchar_t* ReferenceRatingName = L"Reference Rating";

/// Display names indexed by item kind 0-8; both alternative flavours are kind 1.
inline constexpr const wchar_t* ItemKindNames[9] = {L"",
                                                    AlternativeName,
                                                    CriterionName,
                                                    RatingName,
                                                    WeightingName,
                                                    ReferenceRatingName,
                                                    DecisionMakerWeightingName,
                                                    DecisionMakerName,
                                                    L""};

/// Lower-case plurals indexed by item kind, for messages about several items.
inline constexpr const wchar_t* ItemKindPluralNames[9] = {L"",
                                                          L"alternatives",
                                                          L"criteria",
                                                          L"ratings",
                                                          L"weightings",
                                                          L"reference ratings",
                                                          L"decision maker weightings",
                                                          L"decision makers",
                                                          L""};

// The doubled backslash is a single character, so the text holds three: backslash, slash and
// colon.
inline constexpr const wchar_t* InvalidNameCharacters = L"\\/:";
} // namespace ItemTypeNames

namespace CommandLabels {
// Several of these (Cut, Copy, Paste, Delete and the New commands) repeat texts of UiTexts word
// for word. They are separate constants, though, so editing one namespace leaves the other as it
// was.
inline constexpr const wchar_t* NewModel = L"New model";
inline constexpr const wchar_t* OpenModel = L"Open model";
inline constexpr const wchar_t* SaveModel = L"Save model";
// Title case, against the sentence case of NewModel, OpenModel and SaveModel. Code that compares
// labels as text sees them exactly as written.
inline constexpr const wchar_t* SaveRuler = L"Save Ruler";
inline constexpr const wchar_t* SaveAllRulers = L"Save All Rulers";
inline constexpr const wchar_t* EditDecisionMakers = L"Edit Decision Makers";
inline constexpr const wchar_t* Cut = L"Cut";
inline constexpr const wchar_t* Copy = L"Copy";
inline constexpr const wchar_t* Paste = L"Paste";
inline constexpr const wchar_t* Delete = L"Delete";
inline constexpr const wchar_t* NewAlternative = L"New Alternative";
inline constexpr const wchar_t* NewReferenceAlternative = L"New Reference Alternative";
inline constexpr const wchar_t* NewCriterion = L"New Criterion";
inline constexpr const wchar_t* NewRating = L"New Rating";
// Labels a new weighting of criteria, while ItemTypeNames calls the kind plainly "Weighting". The
// two texts are kept apart.
inline constexpr const wchar_t* NewCriteriaWeighting = L"New Criteria Weighting";
inline constexpr const wchar_t* NewDecisionMakerWeighting = L"New Decision Maker Weighting";
inline constexpr const wchar_t* NewReferenceRating = L"New Reference Rating";
inline constexpr const wchar_t* SolveAll = L"Solve All";
inline constexpr const wchar_t* ShowHideNavigationPane = L"Show/Hide Navigation Pane";
inline constexpr const wchar_t* ShowHideContentPane = L"Show/Hide Content Pane";
inline constexpr const wchar_t* ShowHideOutputPane = L"Show/Hide Output Pane";
inline constexpr const wchar_t* GenerateRatings = L"Generate Ratings";
inline constexpr const wchar_t* GenerateRatingsAndWeightings = L"Generate Ratings And Weightings";
inline constexpr const wchar_t* GoToPreviousRating = L"Go To Previous Rating";
inline constexpr const wchar_t* GoToNextRating = L"Go To Next Rating";
inline constexpr const wchar_t* GoToPreviousWeighting = L"Go To Previous Weighting";
inline constexpr const wchar_t* GoToNextWeighting = L"Go To Next Weighting";
} // namespace CommandLabels

namespace UiTexts {
// Labels of model parts.
inline constexpr const wchar_t* LogExtension = L"log";
// Labels of the model's parts. Criteria, Ratings and Alternatives are capitalised here, unlike the
// lower-case plurals of ItemKindPluralNames, and they are literals of their own.
inline constexpr const wchar_t* Criteria = L"Criteria";
inline constexpr const wchar_t* Best = L"Best";
inline constexpr const wchar_t* Worst = L"Worst";
inline constexpr const wchar_t* Ratings = L"Ratings";
inline constexpr const wchar_t* CriteriaWeights = L"Criteria Weights";
inline constexpr const wchar_t* DecisionMakerWeights = L"Decision Maker Weights";
inline constexpr const wchar_t* Alternatives = L"Alternatives";
inline constexpr const wchar_t* ReferenceAlternatives = L"Reference Alternatives";
inline constexpr const wchar_t* ReferenceRatings = L"Reference Ratings";
inline constexpr const wchar_t* Weights = L"Weights";

// Command words.
inline constexpr const wchar_t* Open = L"Open";
inline constexpr const wchar_t* Close = L"Close"; // translated, unused
inline constexpr const wchar_t* Rename = L"Rename";
inline constexpr const wchar_t* Edit = L"Edit";
inline constexpr const wchar_t* Delete = L"Delete";
inline constexpr const wchar_t* Cut = L"Cut";
inline constexpr const wchar_t* Copy = L"Copy";
inline constexpr const wchar_t* Paste = L"Paste";
inline constexpr const wchar_t* Remove = L"Remove";
inline constexpr const wchar_t* Expand = L"Expand";
inline constexpr const wchar_t* NewAlternative = L"New Alternative";
inline constexpr const wchar_t* NewReferenceAlternative = L"New Reference Alternative";
inline constexpr const wchar_t* NewCriterion = L"New Criterion";
inline constexpr const wchar_t* NewRating = L"New Rating";
inline constexpr const wchar_t* NewReferenceRating = L"New Reference Rating";
inline constexpr const wchar_t* Properties = L"Properties";
inline constexpr const wchar_t* RecentModels = L"Recent Models";
inline constexpr const wchar_t* ExportToFile = L"Export to file";
inline constexpr const wchar_t* ImportFromFile = L"Import from file";
inline constexpr const wchar_t* NewDecisionMakerWeighting = L"New Decision Maker Weighting";
inline constexpr const wchar_t* NewCriteriaWeighting = L"New Criteria Weighting";
// The page-tab menu's words (plain, distinct from the unused translated Close).
inline constexpr const wchar_t* TabClose = L"Close";
inline constexpr const wchar_t* TabCloseAllButThis = L"Close all but this";
inline constexpr const wchar_t* TabCloseAll = L"Close all";

// Model-management prompts.
inline constexpr const wchar_t* EnterNewModelName = L"Enter the name for the new model";
inline constexpr const wchar_t* SelectModelToOpen = L"Select the model you wish to open.";
inline constexpr const wchar_t* SelectModelToDelete = L"Select the model you wish to delete.";
inline constexpr const wchar_t* ModelNameExists = L"A model by that name already exists.";
inline constexpr const wchar_t* ErrorCreatingModel = L"There was an error creating the new model.";
inline constexpr const wchar_t* ErrorCreatingConnection = L"There was an error creating the new model connection.";
inline constexpr const wchar_t* CouldNotCloseModel = L"Could not close current model.";
// Repeats the text of ModelNameExists and adds a request, with two spaces after the full stop as
// in the other two-sentence prompts. The two are separate literals, so a change to one must be
// made to both.
inline constexpr const wchar_t* ModelNameExistsEnterNew =
    L"A model by that name already exists.  Please enter a new name.";
inline constexpr const wchar_t* DeleteUnderlyingDatabase = L"Would you like to delete the underlying database as well?";
inline constexpr const wchar_t* ModelNameTooLong = L"The model name you entered is too long.  Please enter a new name.";
inline constexpr const wchar_t* NoModelSelectedToOpen = L"You have not selected a model to open.";
inline constexpr const wchar_t* NoConnectionSelected = L"No connection selected.";
inline constexpr const wchar_t* ServerMustBeSelected =
    L"A server must be selected in order to create a new model connection.";
inline constexpr const wchar_t* NoModelsSelectedToDelete = L"You have not selected any models to delete.";

// Editing messages.
inline constexpr const wchar_t* RegenerateWeightsPrompt =
    L"There have been changes since the weights where last generated.\nWould you like to re-generate the weights?";
inline constexpr const wchar_t* CannotRenameAlternative =
    L"Cannot rename alternative.  An alternative of that name already exists.";
inline constexpr const wchar_t* CannotRenameCriterion =
    L"Cannot rename criterion.  A criterion of that name already exists.";
inline constexpr const wchar_t* CannotRenameRating = L"Cannot rename rating.  A rating of that name already exists.";
inline constexpr const wchar_t* CannotRenameWeighting =
    L"Cannot rename weighting.  A weighting of that name already exists.";
inline constexpr const wchar_t* CannotAddChildToRatedCriterion =
    L"Cannot add a child criterion to a criterion that contains ratings.";
// A wider form of CannotAddChildToRatedCriterion that also names decision maker weightings. Both
// texts exist side by side.
inline constexpr const wchar_t* CannotAddChildToRatedOrDMWeightedCriterion =
    L"Cannot add a child criterion to a criterion that contains ratings or decision maker weightings.";
// The two adjacent literals join at compile time into one text. Its single "\n" breaks the message
// into two lines: the refusal, then "To add a rating, remove these child criteria first." The
// trailing space before the join keeps "child" and "criteria" apart.
inline constexpr const wchar_t* CannotAddRatingToParent =
    L"Cannot add a rating to a criterion that already has child criteria.\nTo add a rating, remove these child "
    L"criteria first.";
inline constexpr const wchar_t* CannotAddDMWeighting = L"Cannot add a decision maker weighting on this criterion.";
inline constexpr const wchar_t* InvalidNumber = L"The value you entered in not a valid number.";
inline constexpr const wchar_t* NegativeWeightRulerValue = L"Weight ruler values cannot be negative.";
inline constexpr const wchar_t* ValueOutOfRange = L"The value you entered is out of range.";
inline constexpr const wchar_t* PositionNotFound = L"Could not find the specified position.";
inline constexpr const wchar_t* NormalizationError = L"There was an error preforming the normalization operation.";
// Ends in a space, as does ConfirmMovePrefix; without it, whatever is appended would run straight
// into "the".
inline constexpr const wchar_t* ConfirmDeletePrefix = L"Are you sure you want to delete the ";
inline constexpr const wchar_t* ConfirmMovePrefix = L"Are you sure you want to move the ";

// Change-log message formats.
inline constexpr const wchar_t* LogNewAlternative = L"New alternative '%s' added.";
// The kind-specific formats take only the item's name for their one %s. The generic forms
// (LogNewItem, LogItemDeleted and so on) take the kind word first.
inline constexpr const wchar_t* LogNewReferenceAlternative = L"New reference alternative '%s' added.";
inline constexpr const wchar_t* LogNewCriterion = L"New criterion '%s' added.";
// Two arguments in order, kind then name: "rating" and "Cost" give "New rating 'Cost' added.".
inline constexpr const wchar_t* LogNewItem = L"New %s '%s' added.";
// Puts the name in double quotes, where the "added" formats use single quotes. Anything matching
// log lines must allow for both.
inline constexpr const wchar_t* LogAlternativeDeleted = L"Alternative \"%s\" deleted.";
inline constexpr const wchar_t* LogReferenceAlternativeDeleted = L"Reference alternative \"%s\" deleted.";
inline constexpr const wchar_t* LogCriterionDeleted = L"Criterion \"%s\" deleted.";
inline constexpr const wchar_t* LogItemDeleted = L"%s \"%s\" deleted.";
inline constexpr const wchar_t* LogAlternativeRenamed = L"Alternative \"%s\" renamed to \"%s\".";
inline constexpr const wchar_t* LogCriterionRenamed = L"Criterion \"%s\" renamed to \"%s\".";
// Three arguments in order: kind, old name, new name. "Rating", "Low" and "Poor" give: Rating
// "Low" renamed to "Poor".
inline constexpr const wchar_t* LogItemRenamed = L"%s \"%s\" renamed to \"%s\".";
inline constexpr const wchar_t* LogItemSaved = L"%s '%s' saved.";
inline constexpr const wchar_t* LogAlternativeModified = L"Alternative \"%s\" modified.";
inline constexpr const wchar_t* LogCriterionModified = L"Criterion \"%s\" modified.";
inline constexpr const wchar_t* LogItemModified = L"%s \"%s\" modified.";
// All three decision maker formats use single quotes, unlike the double quotes of the other
// deleted and modified formats.
inline constexpr const wchar_t* LogNewDecisionMaker = L"New decision maker '%s' added.";
inline constexpr const wchar_t* LogDecisionMakerDeleted = L"Decision maker '%s' deleted.";
inline constexpr const wchar_t* LogDecisionMakerModified = L"Decision maker '%s' modified.";

// Validation messages.
inline constexpr const wchar_t* InvalidNameMessage =
    L"The name you entered is invalid. The name must not be empty, cannot exceed %d characters, and cannot contain the "
    L"characters '%s'.";
// Takes one %d, the length limit, while InvalidNameMessage takes a %d and then a %s. The arguments
// passed with each must match these in number and order.
inline constexpr const wchar_t* InvalidCommentMessage =
    L"The comment you entered is invalid. Comments cannot exceed %d characters.";

// The caption bar above the panes.
inline constexpr const wchar_t* NoModelOpened = L"No Model Opened"; // translated
inline constexpr const wchar_t* CaptionFontFace = L"Verdana";

// Drawing colours as RGB; the GUI side (UiDrawing.h) makes colours, pens and brushes of them.
struct Rgb {
    // Each channel is an unsigned char, so it ranges from 0 to 255.
    unsigned char r, g, b;
};
// Brace initialisation of a constexpr Rgb refuses at compile time any channel that does not fit an
// unsigned char, such as 256, because that is a narrowing error.
inline constexpr Rgb RedRgb{237, 34, 41};
inline constexpr Rgb GreenRgb{38, 169, 76};
inline constexpr Rgb BlueRgb{48, 78, 159};
inline constexpr Rgb GreyRgb{128, 128, 128};
} // namespace UiTexts

namespace ProductSettingsKeys {
// Shown as it is, even though the namespace is named for keys. The namespace holds names and
// labels first; the settings keys begin at SettingsGroup.
inline constexpr const wchar_t* BuildText = L"Build 295";
inline constexpr const wchar_t* SecondBuildText = L"Build 223";
inline constexpr const wchar_t* ProductName = L"Orvex";
inline constexpr const wchar_t* GroupEditionName = L"Orvex ZPR";
inline constexpr const wchar_t* SingleUserEditionName = L"Orvex UVR";
inline constexpr const wchar_t* Version = L"3.7.0";
inline constexpr const wchar_t* VendorName = L"Norvane Systems Inc.";
inline constexpr const wchar_t* Brand = L"NQX";
inline constexpr const wchar_t* PlatformNote = L"(64-bit)";
// AppName and AppTitle copy the pointer of SingleUserEditionName at compile time. Pointing AppName
// at GroupEditionName instead would therefore change every message box caption along with it.
inline constexpr const wchar_t* AppName = SingleUserEditionName;
inline constexpr const wchar_t* AppTitle = AppName; // caption of every message box
// A file name with its extension, not a path.
inline constexpr const wchar_t* ProgramFileName = L"Orvex.exe";
inline constexpr const wchar_t* EditionDescription = L"For Single Decision Makers";
inline constexpr const wchar_t* AdminToolName = L"Orvex Administration";
inline constexpr const wchar_t* FurtherVersionText = L"Version 2.7";

// The two checker names differ only in their middle part, so the main program and the
// administration tool each get a name of their own.
inline constexpr const wchar_t* InstanceCheckerName = L"NorvaneSystems:Orvex:VLM";
inline constexpr const wchar_t* AdminInstanceCheckerName = L"NorvaneSystems:OrvexAdmin:VLM";
inline constexpr const wchar_t* MainWindowClassName = L"wxWindowClassNR";
inline constexpr const wchar_t* QuickStartGuide = L"Quick.pdf";

// Groups are written as paths with "/" between levels, and the three groups below sit inside this
// one.
inline constexpr const wchar_t* SettingsGroup = L"Settings";
inline constexpr const wchar_t* AdminConnectionsGroup = L"Settings/AdminConnections";
inline constexpr const wchar_t* ModelConnectionsGroup = L"Settings/ModelConnections";
inline constexpr const wchar_t* OptionsGroup = L"Settings/Options";
// Lower-case, and a different text from the "Options" level of OptionsGroup.
inline constexpr const wchar_t* OptionsLower = L"options";
// A bare value name with no group in its text. By contrast, the keys from SelectDialogViewValue on
// spell out their path under "Settings/UI Settings".
inline constexpr const wchar_t* InstallPathValue = L"Install Path";
inline constexpr const wchar_t* DBTypeValue = L"DBType";
inline constexpr const wchar_t* DBServerValue = L"DBServer";
inline constexpr const wchar_t* DefaultModelValue = L"Default Model";
inline constexpr const wchar_t* AddressValue = L"Address";
inline constexpr const wchar_t* UsernameValue = L"Username";
inline constexpr const wchar_t* AdminConnNameValue = L"AdminConnName";
inline constexpr const wchar_t* TypeValue = L"Type";
inline constexpr const wchar_t* DefaultServerValue = L"Default Server";
inline constexpr const wchar_t* LoggingOnValue = L"LoggingOn";
inline constexpr const wchar_t* LogDirValue = L"LogDir";
inline constexpr const wchar_t* SelectDialogViewValue = L"Settings/UI Settings/scdlgview";
inline constexpr const wchar_t* ReportsXValue = L"Settings/UI Settings/reportsx";
inline constexpr const wchar_t* ReportsYValue = L"Settings/UI Settings/reportsy";
inline constexpr const wchar_t* ReportsWValue = L"Settings/UI Settings/reportsw";
inline constexpr const wchar_t* ReportsHValue = L"Settings/UI Settings/reportsh";
inline constexpr const wchar_t* DefaultConnectionValue = L"DefaultConnection";
/// Files read from the installation folder.
inline constexpr const wchar_t* HelpBookFile = L"Orvex.htb";

/// Window layout of the three-pane frame, below the version key.
inline constexpr const wchar_t* UiMaximizedValue = L"Settings/UI Settings/maximized";
// Like the reports keys, each of these carries its group path in its own text rather than relying
// on a group set elsewhere.
inline constexpr const wchar_t* UiLeftValue = L"Settings/UI Settings/left";
inline constexpr const wchar_t* UiTopValue = L"Settings/UI Settings/top";
inline constexpr const wchar_t* UiWidthValue = L"Settings/UI Settings/width";
inline constexpr const wchar_t* UiHeightValue = L"Settings/UI Settings/height";
inline constexpr const wchar_t* UiVertSplitterValue = L"Settings/UI Settings/vertsplitterloc";
inline constexpr const wchar_t* UiHorzSplitterValue = L"Settings/UI Settings/horzsplitterloc";
inline constexpr const wchar_t* UiNavPaneVisValue = L"Settings/UI Settings/navpanevis";
inline constexpr const wchar_t* UiContentPaneVisValue = L"Settings/UI Settings/contentpanevis";
inline constexpr const wchar_t* UiOutputPaneVisValue = L"Settings/UI Settings/outputpanevis";
inline constexpr const wchar_t* UiStatusVisValue = L"Settings/UI Settings/statusvis";
inline constexpr const wchar_t* UiToolbarVisValue = L"Settings/UI Settings/toolbarvis";
inline constexpr const wchar_t* UiSelContentTabValue = L"Settings/UI Settings/selcontenttab";
inline constexpr const wchar_t* UiSelNavigationTabValue = L"Settings/UI Settings/selnavigationtab";
/// The machine-wide group of the installation folder.
inline constexpr const wchar_t* RegularGroup = L"Regular";

// Pairs of description and pattern, every field split by '|', in the form the file dialogs of
// wxWidgets read. This gives two choices, export files and then all files. Dropping any one field
// would shift every later field into the wrong role.
inline constexpr const wchar_t* ExportFileFilter = L"Orvex Export File (*.orvexexp)|*.orvexexp|All Files (*.*)|*.*";
} // namespace ProductSettingsKeys
