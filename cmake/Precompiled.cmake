# Precompiled headers. Nearly every file includes the toolkit's headers and
# each test file the test framework's as well: parsed once per target (or
# once for all tests) instead of once per file, they stop dominating the
# build on a small machine. Base-only targets get base headers alone, so that
# a stray GUI include still fails to build there and their link stays free of
# the GUI libraries.
set(ORVEX_PCH_STD <algorithm> <functional> <map> <memory> <string> <vector>)
set(ORVEX_PCH_BASE <wx/arrstr.h> <wx/ffile.h> <wx/file.h> <wx/filefn.h> <wx/filename.h> <wx/log.h> <wx/string.h>
                   <wx/utils.h>)
set(ORVEX_PCH_GUI <wx/wx.h> <wx/aui/aui.h> <wx/grid.h> <wx/listctrl.h> <wx/treectrl.h> <wx/uiaction.h>)

option(ORVEX_PRECOMPILE "Precompile the toolkit's and the test framework's headers" ON)

# A library of the program: its own precompiled header, of the base headers
# or (GUI) of the toolkit's as well.
function(orvex_precompile target kind)
  if(NOT ORVEX_PRECOMPILE)
    return()
  endif()
  if(kind STREQUAL "GUI")
    target_precompile_headers(${target} PRIVATE ${ORVEX_PCH_STD} ${ORVEX_PCH_BASE} ${ORVEX_PCH_GUI})
  else()
    target_precompile_headers(${target} PRIVATE ${ORVEX_PCH_STD} ${ORVEX_PCH_BASE})
  endif()
endfunction()
