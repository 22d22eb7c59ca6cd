# The libraries the programs carry are linked from their static archives, so
# that the setup program needs only the C library and the X libraries on the
# user's machine. Defined here, before any find_package, they stand in for the
# targets the find modules would make.
find_package(Threads REQUIRED)

set(ZLIB_USE_STATIC_LIBS ON)

find_library(KES_SQLITE3_ARCHIVE NAMES libsqlite3.a REQUIRED)
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${KES_SQLITE3_ARCHIVE}
  INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS};m")
