#pragma once

class QString;

// Opens the program's connection (openDatabase) and tells the operator what
// keeps it closed: "文件不存在！" for a missing file, the refusal of a database
// the program may not use (showDatabaseRefusal). An embedded file opened on a
// network share is told once, at that opening (networkShareText). True when
// it is open.
bool openDatabaseTellingOperator();

// Why an embedded file on a network share is the wrong place for several
// desks, and where the README tells what to do instead.
QString networkShareText();

// Shows why the database may not be used in the error box titled "提示", then
// asks the program to end.
void showDatabaseRefusal(const QString &refusal);
