/*
 * Prompt helpers over prompts(): one shows an encoder result code's text; the other checks a date
 * range and tells the operator when it is invalid.
 */
#include "ui/CardPrompts.h"

#include "lock/CardOperations.h"
#include "lock/MessageLibrary.h"
#include "ui/Prompts.h"

void ShowEncoderMessage(int16_t code, QWidget *parent)
{
    prompts().information(parent, EncoderMessageTitle(code), MessageLibrary::resultText(code));
}

bool CheckDateRange(const QDateTime &first, const QDateTime &second, QWidget *parent)
{
    if (isDateRangeValid(first, second))
        return true;
    prompts().information(parent, QStringLiteral("信息提示"), QStringLiteral("日期范围无效！"));
    return false;
}
