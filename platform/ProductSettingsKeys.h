// Product, edition and version texts, single-instance and window names, and
// the groups and values of the configuration store. Compile-time literals,
// shared by the program and VLMLib. A few (the second build text, the group
// edition, the brand, the Windows program file and window class, the
// administration tool, the further version) are read by nothing on Linux;
// they stay with the product's other texts all the same.
#pragma once

namespace ProductSettingsKeys {
inline constexpr const wchar_t* BuildText = L"Build 295";
inline constexpr const wchar_t* SecondBuildText = L"Build 223";
inline constexpr const wchar_t* ProductName = L"Orvex";
inline constexpr const wchar_t* GroupEditionName = L"Orvex ZPR";
inline constexpr const wchar_t* SingleUserEditionName = L"Orvex UVR";
inline constexpr const wchar_t* Version = L"3.7.0";
inline constexpr const wchar_t* VendorName = L"Norvane Systems Inc.";
inline constexpr const wchar_t* Brand = L"NQX";
inline constexpr const wchar_t* PlatformNote = L"(64-bit)";
inline constexpr const wchar_t* AppName = SingleUserEditionName;
inline constexpr const wchar_t* AppTitle = AppName; // caption of every message box
inline constexpr const wchar_t* ProgramFileName = L"Orvex.exe";
inline constexpr const wchar_t* EditionDescription = L"For Single Decision Makers";
inline constexpr const wchar_t* AdminToolName = L"Orvex Administration";
inline constexpr const wchar_t* FurtherVersionText = L"Version 2.7";

inline constexpr const wchar_t* InstanceCheckerName = L"NorvaneSystems:Orvex:VLM";
inline constexpr const wchar_t* AdminInstanceCheckerName = L"NorvaneSystems:OrvexAdmin:VLM";
inline constexpr const wchar_t* MainWindowClassName = L"wxWindowClassNR";
inline constexpr const wchar_t* QuickStartGuide = L"Quick.pdf";

inline constexpr const wchar_t* SettingsGroup = L"Settings";
inline constexpr const wchar_t* AdminConnectionsGroup = L"Settings/AdminConnections";
inline constexpr const wchar_t* ModelConnectionsGroup = L"Settings/ModelConnections";
inline constexpr const wchar_t* OptionsGroup = L"Settings/Options";
inline constexpr const wchar_t* InstallPathValue = L"Install Path";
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

inline constexpr const wchar_t* ExportFileFilter = L"Orvex Export File (*.orvexexp)|*.orvexexp|All Files (*.*)|*.*";
} // namespace ProductSettingsKeys
