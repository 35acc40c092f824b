// Texts of the dialogs: the import dialog's file chooser and the prompts
// of model management.
//
// The translation catalogue is never loaded while globals are initialised,
// so the constants marked "translated" hold their English text; a catalogue
// loaded later does not change them.
#pragma once

namespace UiTexts {
inline constexpr const wchar_t* ImportFromFile = L"Import from file";

// Model-management prompts.
inline constexpr const wchar_t* EnterNewModelName = L"Enter the name for the new model";
inline constexpr const wchar_t* SelectModelToOpen = L"Select the model you wish to open.";
inline constexpr const wchar_t* SelectModelToDelete = L"Select the model you wish to delete.";
inline constexpr const wchar_t* ModelNameExists = L"A model by that name already exists.";
inline constexpr const wchar_t* ErrorCreatingModel = L"There was an error creating the new model.";
inline constexpr const wchar_t* ErrorCreatingConnection = L"There was an error creating the new model connection.";
inline constexpr const wchar_t* CouldNotCloseModel = L"Could not close current model.";
inline constexpr const wchar_t* ModelNameExistsEnterNew =
    L"A model by that name already exists.  Please enter a new name.";
inline constexpr const wchar_t* DeleteUnderlyingDatabase = L"Would you like to delete the underlying database as well?";
inline constexpr const wchar_t* ModelNameTooLong = L"The model name you entered is too long.  Please enter a new name.";
inline constexpr const wchar_t* NoModelSelectedToOpen = L"You have not selected a model to open.";
inline constexpr const wchar_t* NoConnectionSelected = L"No connection selected.";
inline constexpr const wchar_t* ServerMustBeSelected =
    L"A server must be selected in order to create a new model connection.";
inline constexpr const wchar_t* NoModelsSelectedToDelete = L"You have not selected any models to delete.";
} // namespace UiTexts
