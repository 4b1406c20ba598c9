#pragma once

class QString;

// Opens the program's connection (openDatabase) and tells the operator what
// keeps it closed: "文件不存在！" for a missing file, the refusal of a database
// the program may not use (showDatabaseRefusal). True when it is open.
bool openDatabaseTellingOperator();

// Shows why the database may not be used in the error box titled "提示", then
// asks the program to end.
void showDatabaseRefusal(const QString &refusal);
