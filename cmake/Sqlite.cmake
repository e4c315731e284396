# The SQL worker (src/platform/SqlConnection) hardens the native SQLite handle behind QtSql: authorizer,
# defensive mode, no extension loading. It links the same system libsqlite3 the Qt SQLite driver uses.
find_package(SQLite3 REQUIRED)
target_link_libraries(boothwise_base PUBLIC SQLite::SQLite3)
