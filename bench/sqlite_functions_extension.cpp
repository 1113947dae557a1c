// The server's run-time functions (sylvar_format, sylvar_val, sylvar_str,
// sylvar_int, sylvar_concat) as a loadable extension, so that the sqlite3
// shell can run translated SQL as the server runs it:
//
//   sqlite3 -readonly Data.db '.load build-bench/lib/sylvar_sqlite_functions' 'select …'
//
// The callbacks are the server's own (sql::runtimeFunctions), linked in with
// the SQLite library they call. They are registered through the shell's
// routines, and only when the shell's SQLite is that same library: values of
// another copy of SQLite would not be theirs to read.

#include "server/sql/sqlite_engine.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <dlfcn.h>

extern "C" int sqlite3_sylvarsqlitefunctions_init(sqlite3* db, char** error,
                                                  const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    if (dlsym(RTLD_DEFAULT, "sqlite3_value_type") != reinterpret_cast<void*>(api->value_type)) {
        *error =
            sqlite3_mprintf("the shell's SQLite is not the shared library the functions are linked with");
        return SQLITE_ERROR;
    }
    for (const sylvar::sql::RuntimeFunction& f : sylvar::sql::runtimeFunctions()) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.arguments, f.flags, nullptr, f.call, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("cannot register %s", f.name);
            return rc;
        }
    }
    return SQLITE_OK;
}
