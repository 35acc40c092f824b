# The SQLite model store: connection, table layer, schema tables, database manager.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/SQLiteConnection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DBTable.cpp
)
