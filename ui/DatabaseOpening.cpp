/*
 * Turns openDatabase's result into prompts for the operator and a yes or no answer; only Opened
 * returns true, and a refusal also asks the program to end.
 */
#include "ui/DatabaseOpening.h"

#include "store/AppState.h"
#include "store/Connection.h"
#include "ui/Prompts.h"

bool openDatabaseTellingOperator()
{
    const OpenResult result = openDatabase();
    switch (result.status) {
    case OpenResult::Opened:
        if (result.networkShare)
            prompts().information(nullptr, QStringLiteral("提示"), networkShareText());
        return true;
    case OpenResult::FileMissing:
        prompts().message(nullptr, QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("文件不存在！"),
            QMessageBox::Ok, QMessageBox::Ok);
        break;
    case OpenResult::Refused:
        showDatabaseRefusal(result.refusal);
        break;
    // A Failed status shows no box here and falls through to false.
    case OpenResult::Failed:
        break;
    }
    return false;
}

void showDatabaseRefusal(const QString &refusal)
{
    prompts().error(nullptr, QStringLiteral("提示"), refusal);
    // With the dialog prompts the box is modal, so the end is requested only after it is
    // dismissed.
    requestProgramEnd();
}

QString networkShareText()
{
    return QStringLiteral("数据文件位于网络共享文件夹上。几台电脑上的前台共用一个数据文件，可能损坏数据文件；"
                          "本机已改用回滚日志方式打开它。\n"
                          "几台前台请共用服务器数据库，做法见 README.md 中“几台前台”一节。");
}
