# The SQLite model store: connection, table layer, schema tables, database manager.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/DBConnection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SQLiteConnection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBTable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SchemaTables.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBProvider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBManager.cpp
)
# Stored password forms are bcrypt hashes from the system's crypt library.
target_link_libraries(orvex_storage PRIVATE crypt)
