# Permission checks by role.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/PermissionChecker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PermissionChecker.h)
