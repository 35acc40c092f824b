# Installs the build into a temporary prefix, twice (a prefix of a user's
# own, and a staged DESTDIR install for a package), and checks the layout a
# user and a package get, and that the manifest lists exactly what was
# installed, so that an uninstall leaves nothing behind.
# cmake -DBUILD_DIR=<build> -DHAVE_QUICK_PDF=<ON|OFF> -DHAVE_ICON_PNGS=<ON|OFF> "-DICON_SIZES=16;..."
#       -P InstallLayout.cmake

cmake_minimum_required(VERSION 3.25)

set(root "${BUILD_DIR}/install-layout-test")
file(REMOVE_RECURSE "${root}")
set(errors "")
macro(fail message)
  string(APPEND errors "  ${message}\n")
endmacro()

# Checks one installed tree: <destdir><prefix>/..., nothing but those files
# below <root>, a desktop entry whose Exec is <exec>, and with <caches> the
# desktop's caches below the prefix (brought up to date by an install
# without DESTDIR, and not part of the manifest).
function(check_tree destdir prefix root exec caches)
  set(p "${destdir}${prefix}")
  set(expected lib/orvex-uvr/Orvex lib/orvex-uvr/VLMLib.so bin/orvex-uvr share/orvex-uvr/Orvex.htb
               share/orvex-uvr/Copyright.txt share/orvex-uvr/HousePurchase.orvex share/applications/orvex-uvr.desktop
               share/mime/packages/orvex-uvr.xml share/metainfo/com.norvane.OrvexUVR.metainfo.xml
               share/man/man1/orvex-uvr.1 share/icons/hicolor/scalable/apps/orvex-uvr.svg)
  if(HAVE_QUICK_PDF)
    list(APPEND expected share/orvex-uvr/Quick.pdf)
  endif()
  if(HAVE_ICON_PNGS)
    foreach(size IN LISTS ICON_SIZES)
      list(APPEND expected share/icons/hicolor/${size}x${size}/apps/orvex-uvr.png)
    endforeach()
  endif()
  foreach(file IN LISTS expected)
    if(NOT EXISTS "${p}/${file}" AND NOT IS_SYMLINK "${p}/${file}")
      string(APPEND errors "  missing ${p}/${file}\n")
    endif()
  endforeach()

  # The manifest names every installed file, the command's link included,
  # and nothing else: all of them inside the tree.
  # The manifest names them as installed on the target, without DESTDIR.
  list(TRANSFORM expected PREPEND "${p}/" OUTPUT_VARIABLE expected_paths)
  list(TRANSFORM expected PREPEND "${prefix}/" OUTPUT_VARIABLE expected_manifest)
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${root}/*")
  if(caches)
    foreach(cache share/applications/mimeinfo.cache share/mime/mime.cache share/mime/application/x-orvex-model.xml
                  share/icons/hicolor/icon-theme.cache)
      if(NOT "${p}/${cache}" IN_LIST found)
        string(APPEND errors "  the install did not bring ${p}/${cache} up to date\n")
      endif()
    endforeach()
    file(STRINGS "${p}/share/applications/mimeinfo.cache" mimeinfo)
    if(NOT "application/x-orvex-model=orvex-uvr.desktop;" IN_LIST mimeinfo)
      string(APPEND errors "  mimeinfo.cache does not give the model type to the entry:\n    ${mimeinfo}\n")
    endif()
    list(FILTER found EXCLUDE REGEX "^${p}/share/(applications/mimeinfo\\.cache|icons/hicolor/icon-theme\\.cache)$")
    list(FILTER found EXCLUDE REGEX "^${p}/share/mime/[^/]+(/[^/]+)?$")
    if(EXISTS "${p}/share/mime/packages/orvex-uvr.xml")
      list(APPEND found "${p}/share/mime/packages/orvex-uvr.xml")
    endif()
  endif()
  file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
  foreach(list expected_paths expected_manifest found manifest)
    list(SORT ${list})
  endforeach()
  if(NOT found STREQUAL expected_paths)
    string(APPEND errors "  installed files:\n    ${found}\n  expected:\n    ${expected_paths}\n")
  endif()
  if(NOT manifest STREQUAL expected_manifest)
    string(APPEND errors "  install_manifest.txt:\n    ${manifest}\n  expected:\n    ${expected_manifest}\n")
  endif()
  if(HAVE_QUICK_PDF)
    file(READ "${p}/share/orvex-uvr/Quick.pdf" head LIMIT 5 HEX)
    if(NOT head STREQUAL "255044462d") # "%PDF-"
      string(APPEND errors "  Quick.pdf is not a PDF\n")
    endif()
  endif()

  # The command is a relative link, so the tree can move as a whole.
  if(NOT IS_SYMLINK "${p}/bin/orvex-uvr")
    string(APPEND errors "  ${p}/bin/orvex-uvr is not a symbolic link\n")
  else()
    file(READ_SYMLINK "${p}/bin/orvex-uvr" target)
    file(REAL_PATH "${p}/bin/orvex-uvr" resolved)
    file(REAL_PATH "${p}/lib/orvex-uvr/Orvex" program)
    if(NOT target STREQUAL "../lib/orvex-uvr/Orvex" OR NOT resolved STREQUAL program)
      string(APPEND errors "  bin/orvex-uvr points at '${target}'\n")
    endif()
  endif()

  # Each icon is a PNG of its folder's size: signature, then the IHDR width
  # and height.
  if(HAVE_ICON_PNGS)
    foreach(size IN LISTS ICON_SIZES)
      file(READ "${p}/share/icons/hicolor/${size}x${size}/apps/orvex-uvr.png" png LIMIT 24 HEX)
      math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
      string(REPLACE "0x" "" side "${side}")
      string(LENGTH "${side}" digits)
      math(EXPR pad "8 - ${digits}")
      string(REPEAT "0" ${pad} zeros)
      set(side "${zeros}${side}")
      if(NOT png STREQUAL "89504e470d0a1a0a0000000d49484452${side}${side}")
        string(APPEND errors "  ${size}px icon header ${png}\n")
      endif()
    endforeach()
  endif()

  file(STRINGS "${p}/share/applications/orvex-uvr.desktop" desktop)
  execute_process(COMMAND desktop-file-validate "${p}/share/applications/orvex-uvr.desktop" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    string(APPEND errors "  desktop-file-validate on the installed entry (${result}):\n${out}\n")
  endif()
  foreach(line "[Desktop Entry]" "Type=Application" "Name=Orvex UVR" "${exec}" "Icon=orvex-uvr"
               "MimeType=application/x-orvex-model;")
    if(NOT line IN_LIST desktop)
      string(APPEND errors "  desktop entry lacks '${line}'\n")
    endif()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# 1. A prefix of the user's own, as in cmake --install build --prefix ~/.local:
# nothing is written outside it, the entry names the command absolutely, and
# the desktop's caches there are brought up to date.
foreach(tool desktop-file-validate update-desktop-database update-mime-database gtk-update-icon-cache)
  find_program(tool_${tool} ${tool})
  if(NOT tool_${tool})
    fail("${tool} is missing (scripts/install-deps.sh)")
  endif()
endforeach()
set(tree "${root}/a")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${tree}/usr"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT (result EQUAL 0))
  fail("installing into ${tree}/usr failed:\n${out}")
endif()
check_tree("" "${tree}/usr" "${tree}" "Exec=${tree}/usr/bin/orvex-uvr %f" TRUE)

# 2. A package build: DESTDIR staging with the real prefix /usr, whose bin is
# on every PATH; the caches are the package's triggers' business.
set(tree "${root}/b")
set(ENV{DESTDIR} "${tree}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
unset(ENV{DESTDIR})
if(NOT (result EQUAL 0))
  fail("installing with DESTDIR failed:\n${out}")
endif()
check_tree("${tree}" "/usr" "${tree}" "Exec=orvex-uvr %f" FALSE)

# 3. A package for a prefix off the PATH, with characters the entry's Exec
# must quote: the staging folder stays out of the entry.
set(tree "${root}/c")
set(ENV{DESTDIR} "${tree}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "/opt/Orvex $UVR"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
unset(ENV{DESTDIR})
if(NOT (result EQUAL 0))
  fail("installing into /opt with DESTDIR failed:\n${out}")
endif()
check_tree("${tree}" "/opt/Orvex $UVR" "${tree}" "Exec=\"/opt/Orvex \\\\$UVR/bin/orvex-uvr\" %f" FALSE)

# The book: a zip whose project file names every page, each one inside.
set(book "${root}/book")
file(ARCHIVE_EXTRACT INPUT "${root}/a/usr/share/orvex-uvr/Orvex.htb" DESTINATION "${book}")
file(STRINGS "${book}/Orvex.hhp" project)
foreach(line "Contents file=Orvex.hhc" "Index file=Orvex.hhk" "Default topic=index.html")
  if(NOT ("${line}" IN_LIST project))
    fail("Orvex.hhp lacks '${line}'")
  endif()
endforeach()
file(GLOB pages RELATIVE "${book}" "${book}/*.html")
list(LENGTH pages page_count)
if(NOT (page_count GREATER_EQUAL 8))
  fail("the book has ${page_count} pages")
endif()
foreach(page IN LISTS pages)
  if(NOT ("${page}" IN_LIST project))
    fail("Orvex.hhp does not list ${page}")
  endif()
  file(READ "${book}/${page}" html)
  # Pages describe what this program does, never the server back end.
  if(NOT (NOT html MATCHES "ODBC|SQL Server|PostgreSQL|MySQL|Oracle"))
    fail("${page} mentions the server back end")
  endif()
endforeach()

# Acknowledgements: UTF-8 text naming every component that ships with Orvex.
file(READ "${root}/a/usr/share/orvex-uvr/Copyright.txt" copyright)
file(STRINGS "${root}/a/usr/share/orvex-uvr/Copyright.txt" copyright_lines ENCODING UTF-8)
if(NOT (copyright MATCHES "^Orvex UVR"))
  fail("Copyright.txt does not start with the program's line")
endif()
foreach(component wxWidgets wxSQLite3 SQLite libxml2 unixODBC "GTK 3" zlib libpng libjpeg
                  "Independent JPEG Group" PCRE2)
  string(FIND "${copyright}" "${component}" at)
  if(NOT (NOT at EQUAL -1))
    fail("Copyright.txt does not name ${component}")
  endif()
endforeach()

file(REMOVE_RECURSE "${root}")
if(errors)
  message(FATAL_ERROR "install layout:\n${errors}")
endif()
