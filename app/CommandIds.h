// Command ids of the main window's menus, each with its number written out.
#pragma once

namespace CommandIds {
// File
inline constexpr int FileExit = 10088;

// View
inline constexpr int ViewToolbar = 10800;
inline constexpr int ViewStatusBar = 10801;
inline constexpr int ViewNavigationPane = 10802;
inline constexpr int ViewContentPane = 10803;
inline constexpr int ViewOutputPane = 10804;

// Help
inline constexpr int HelpContents = 10900;
inline constexpr int HelpIndex = 10901;
inline constexpr int HelpSearch = 10902;
inline constexpr int HelpAbout = 10903;
inline constexpr int HelpQuickstart = 10904;
} // namespace CommandIds
