# Runs last inside cmake --install, with
#   ORVEX_BUILD_DIR     the build folder, where CMake writes its list of
#                       installed files once everything is in place
#   ORVEX_MANIFEST_DIR  a folder of ours below the prefix (relative to it)
# A user who may only read the build (one made by someone else, or a
# read-only copy) would see every file installed and then the install fail on
# that list, left with nothing to remove the files by. Then the list goes
# below the prefix instead, naming itself too, and ORVEX_MANIFEST_WRITTEN
# tells the caller to end the install before CMake's own write.

# Included by the install script, which runs under the oldest policies.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(orvex_writable path out)
  execute_process(COMMAND test -w "${path}" RESULT_VARIABLE result)
  if(result EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(orvex_install_manifest)
  if(CMAKE_INSTALL_COMPONENT)
    set(name "install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(name "install_manifest.txt")
  endif()
  set(usual "${ORVEX_BUILD_DIR}/${name}")
  orvex_writable("${ORVEX_BUILD_DIR}" writable)
  if(writable AND EXISTS "${usual}")
    orvex_writable("${usual}" writable)
  endif()
  if(writable)
    set(ORVEX_MANIFEST_WRITTEN FALSE PARENT_SCOPE)
    return()
  endif()

  if(IS_ABSOLUTE "${ORVEX_MANIFEST_DIR}")
    set(manifest "${ORVEX_MANIFEST_DIR}/${name}")
  else()
    set(manifest "${CMAKE_INSTALL_PREFIX}/${ORVEX_MANIFEST_DIR}/${name}")
  endif()
  set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${manifest}")
  list(REMOVE_DUPLICATES files)
  string(REPLACE ";" "\n" content "${files}")
  file(WRITE "$ENV{DESTDIR}${manifest}" "${content}")
  message(STATUS "The build folder cannot be written: the installed files are listed in $ENV{DESTDIR}${manifest}")
  set(ORVEX_MANIFEST_WRITTEN TRUE PARENT_SCOPE)
endfunction()

orvex_install_manifest()
cmake_policy(POP)
