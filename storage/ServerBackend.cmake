# target_sources(orvex_storage PRIVATE ...) for this part of the layer.

# SQL dialects of the server DBMS kinds, over our ODBC table kit.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ODBCDialectTable.cpp
)
target_link_libraries(orvex_storage PUBLIC orvex_odbc)
