#include "ui/DatabaseOpening.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "ui/Prompts.h"

bool openDatabaseTellingOperator()
{
    const OpenResult result = openDatabase();
    switch (result.status) {
    case OpenResult::Opened:
        return true;
    case OpenResult::FileMissing:
        prompts().message(nullptr, QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("文件不存在！"),
            QMessageBox::Ok, QMessageBox::Ok);
        break;
    case OpenResult::Refused:
        showDatabaseRefusal(result.refusal);
        break;
    case OpenResult::Failed:
        break;
    }
    return false;
}

void showDatabaseRefusal(const QString &refusal)
{
    prompts().error(nullptr, QStringLiteral("提示"), refusal);
    requestProgramEnd();
}
