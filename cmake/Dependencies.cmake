# FindwxWidgets overwrites its variables on every call and has no imported
# targets, so each component set is captured in an INTERFACE target of ours.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(orvex_wx_base INTERFACE)
target_include_directories(orvex_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(orvex_wx_base INTERFACE ${wxWidgets_DEFINITIONS} wxNO_UNSAFE_WXSTRING_CONV)
target_compile_options(orvex_wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(orvex_wx_base INTERFACE ${wxWidgets_LIBRARIES})

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base html aui net)
add_library(orvex_wx_gui INTERFACE)
target_include_directories(orvex_wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(orvex_wx_gui INTERFACE ${wxWidgets_DEFINITIONS} wxNO_UNSAFE_WXSTRING_CONV)
target_compile_options(orvex_wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(orvex_wx_gui INTERFACE ${wxWidgets_LIBRARIES})

# Sockets for the single-instance hand-over, without the GUI libraries.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS net base)
add_library(orvex_wx_net INTERFACE)
target_include_directories(orvex_wx_net SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(orvex_wx_net INTERFACE ${wxWidgets_DEFINITIONS} wxNO_UNSAFE_WXSTRING_CONV)
target_compile_options(orvex_wx_net INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(orvex_wx_net INTERFACE ${wxWidgets_LIBRARIES})

find_package(PkgConfig REQUIRED)
pkg_check_modules(WXSQLITE3 REQUIRED IMPORTED_TARGET wxsqlite3-3.2)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# The toolkit's own text shaping, for measuring many names at once.
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
# The driver manager's installer library: data sources in the ODBC ini files.
pkg_check_modules(ODBCINST REQUIRED IMPORTED_TARGET odbcinst)

# Compiles a library position-independent. The VLMLib module links storage,
# the solver classes and what they link; every layer is built the same way,
# so none has to know whether the module links it.
function(orvex_position_independent target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
