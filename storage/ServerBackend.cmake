# target_sources(orvex_storage PRIVATE ...) for this part of the layer.

# SQL dialects of the server DBMS kinds, over our ODBC table kit.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ODBCDialectTable.cpp
)
target_link_libraries(orvex_storage PUBLIC orvex_odbc)

# ODBC drivers and data sources, locks, session identity, database users and
# the model connections of the server back end.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ODBCDataSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBLockManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBSessionIdentity.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBUserManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionSettings.cpp
)
target_link_libraries(orvex_storage PUBLIC PkgConfig::ODBCINST)
target_sources(orvex_storage_gui PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ModelConnectionManager.cpp
)
