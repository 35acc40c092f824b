# Runs inside cmake --install, after the desktop files are in place, with
#   ORVEX_ENTRY     the installed desktop entry, relative to the prefix
#   ORVEX_COMMAND   the installed command, relative to the prefix (or absolute)
#   ORVEX_DATA      the data folder, relative to the prefix (or absolute)
# Only the destination is written, never the build tree.
#
# The entry's Exec names the bare command, which only a /usr install has on
# every PATH. Under any other prefix (~/.local/bin is often not on PATH) GIO
# would drop the entry, so there it names the installed command absolutely.
# On a real install (no DESTDIR) the desktop's caches below the prefix are
# brought up to date, so the entry, the file types and the icon are seen
# without a logout; a package's staging tree is left to its triggers.

# One argument of an Exec line: bare when it holds nothing the desktop entry
# format reserves, else quoted with ", `, $ and \ escaped, then every
# backslash doubled as the format's string escape, and % doubled as the
# field-code escape.
# Included by the install script, which runs under the oldest policies.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(orvex_exec_argument value out)
  if(value MATCHES "^[A-Za-z0-9/._+,=@-]+$")
    set(${out} "${value}" PARENT_SCOPE)
    return()
  endif()
  set(quoted "${value}")
  foreach(reserved "\\" "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" quoted "${quoted}")
  endforeach()
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

function(orvex_below_prefix prefix path out)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${path}" PARENT_SCOPE)
  endif()
endfunction()

# Skipped when the tool or the folder is missing, and a tool's failure is
# only reported: the files themselves are installed either way.
function(orvex_update_cache tool folder)
  if(NOT IS_DIRECTORY "${folder}")
    return()
  endif()
  find_program(orvex_tool_${tool} ${tool})
  if(NOT orvex_tool_${tool})
    message(STATUS "Not updated (${tool} is not installed): ${folder}")
    return()
  endif()
  execute_process(COMMAND ${orvex_tool_${tool}} ${ARGN} "${folder}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(STATUS "Updated: ${folder}")
  else()
    message(WARNING "${tool} failed on ${folder} (${result}):\n${output}")
  endif()
endfunction()

function(orvex_desktop_install)
  # A relative --prefix is taken from the folder cmake --install runs in,
  # which is what script mode makes the current source folder.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE
             prefix)
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
  set(destdir "$ENV{DESTDIR}")

  if(NOT prefix STREQUAL "/usr")
    orvex_below_prefix("${prefix}" "${ORVEX_ENTRY}" entry)
    orvex_below_prefix("${prefix}" "${ORVEX_COMMAND}" command)
    orvex_exec_argument("${command}" exec)
    file(READ "${destdir}${entry}" text)
    string(REGEX MATCH "\nExec=[^\n]*" line "${text}")
    if(NOT line)
      message(FATAL_ERROR "${destdir}${entry} has no Exec line")
    endif()
    string(REGEX REPLACE "^\nExec=[^ ]*" "" arguments "${line}")
    string(REPLACE "${line}" "\nExec=${exec}${arguments}" text "${text}")
    file(WRITE "${destdir}${entry}" "${text}")
  endif()

  if(destdir STREQUAL "")
    orvex_below_prefix("${prefix}" "${ORVEX_DATA}" data)
    orvex_update_cache(update-desktop-database "${data}/applications" -q)
    orvex_update_cache(update-mime-database "${data}/mime")
    orvex_update_cache(gtk-update-icon-cache "${data}/icons/hicolor" -q -t -f)
  endif()
endfunction()

orvex_desktop_install()
cmake_policy(POP)
