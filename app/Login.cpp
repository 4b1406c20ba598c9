#include "app/Login.h"

#include "store/WriteTransaction.h"

#include <QRegularExpression>

bool hasOperators(const QSqlDatabase &db)
{
    return Operators::any(db);
}

int createFirstOperator(const QSqlDatabase &db, const QString &login, const QString &password)
{
    Operators::NewRow row { login, QString::fromUtf8("系统管理员"), hashPassword(normalizedPassword(password)),
        QString::fromLatin1(MaskedPassword), QList<bool>(operatorRightColumns().size(), true) };
    WriteTransaction tx(db);
    Operators::insert(db, row);
    const int groupId = Operators::groupIdOf(db, login);
    tx.commit();
    return groupId;
}

std::optional<OperatorRow> checkLogin(const QSqlDatabase &db, const QString &login, const QString &password)
{
    std::optional<OperatorRow> row = findOperator(db, login);
    if (!row)
        return std::nullopt;
    const PasswordMatch match = matchPassword(password, row->pass);
    if (match == PasswordMatch::None)
        return std::nullopt;
    if (match == PasswordMatch::Outdated) {
        // Only over the password just checked: one changed at another desk
        // meanwhile is kept.
        const QString hash = hashPassword(normalizedPassword(password));
        (void)Operators::replacePassword(db, row->id, row->pass, hash);
        row->pass = hash;
    }
    return row;
}

std::optional<std::array<int16_t, 4>> systemPasswordWords(const QString &pass)
{
    static const QRegularExpression eightHex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    if (!eightHex.match(pass).hasMatch())
        return std::nullopt;
    std::array<int16_t, 4> words {};
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<int16_t>(pass.mid(2 * i, 2).toInt(nullptr, 16));
    return words;
}

QString systemPasswordText(const int16_t *words4)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1").arg(static_cast<uint16_t>(words4[i]) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
