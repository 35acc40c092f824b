// VLMLib entry points. The library runs inside the program, which has already
// initialised wxWidgets: it has no load or unload hook of its own.
