// The registry store uses plain tables only. The static SQLite we link was
// built with its full-text, spatial and page-statistics modules, which would
// make up a large part of the setup program; defining their registration
// hooks here, ahead of the library, keeps those modules out of the link.
// A statement that names one of them fails with "no such module".
#include <sqlite3.h>

extern "C" {

int sqlite3Fts3Init(sqlite3*) { return SQLITE_OK; }
int sqlite3Fts5Init(sqlite3*) { return SQLITE_OK; }
int sqlite3RtreeInit(sqlite3*) { return SQLITE_OK; }
int sqlite3DbstatRegister(sqlite3*) { return SQLITE_OK; }

}
