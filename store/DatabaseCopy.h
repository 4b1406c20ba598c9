#pragma once

#include <QString>

struct sqlite3;

// Writes a consistent copy of source's main database into a new file at
// target through SQLite's online backup, so that what the write-ahead log
// holds is in it; never a copy of the file's bytes. The name is taken
// exclusively: an existing target is refused. The copy is one self-contained
// file (rollback journal), flushed to the disk with its folder entry. A failed
// copy leaves no file behind. Throws DbError.
void copyDatabase(sqlite3 *source, const QString &target);

// Flushes a folder's entries (a file created or renamed in it) to the disk.
void syncFolder(const QString &folder);
