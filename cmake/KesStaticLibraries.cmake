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

# minizip, zlib's own ZIP reader and writer, over the static zlib.
find_package(ZLIB REQUIRED)
find_library(KES_MINIZIP_ARCHIVE NAMES libminizip.a REQUIRED)
find_path(KES_MINIZIP_INCLUDE_DIR minizip/unzip.h REQUIRED)
add_library(Minizip::Minizip STATIC IMPORTED)
set_target_properties(Minizip::Minizip PROPERTIES
  IMPORTED_LOCATION ${KES_MINIZIP_ARCHIVE}
  INTERFACE_INCLUDE_DIRECTORIES ${KES_MINIZIP_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# libdeflate: whole-buffer inflate and CRC-32 for the entries decoded ahead,
# CRC-32 for every entry (several times zlib's speed on this machine).
find_library(KES_LIBDEFLATE_ARCHIVE NAMES libdeflate.a REQUIRED)
find_path(KES_LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
add_library(Libdeflate::Libdeflate STATIC IMPORTED)
set_target_properties(Libdeflate::Libdeflate PROPERTIES
  IMPORTED_LOCATION ${KES_LIBDEFLATE_ARCHIVE}
  INTERFACE_INCLUDE_DIRECTORIES ${KES_LIBDEFLATE_INCLUDE_DIR})
