#include "ui/CharacterLimit.h"

#include <QLineEdit>

namespace {

bool pairEndsAt(QStringView text, qsizetype end)
{
    return end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
}

// Where the `characters` whole characters before `end` begin.
qsizetype stepBack(QStringView text, qsizetype end, int characters)
{
    for (; characters > 0 && end > 0; --characters)
        end -= pairEndsAt(text, end) ? 2 : 1;
    return end;
}

} // namespace

CharacterLimit::CharacterLimit(int maximum, QObject *parent)
    : QValidator(parent)
    , m_maximum(maximum)
{
}

int CharacterLimit::count(QStringView text)
{
    int characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++characters;
    }
    return characters;
}

QValidator::State CharacterLimit::validate(QString &input, int &pos) const
{
    int excess = count(input) - m_maximum;
    if (excess <= 0)
        return Acceptable;
    // The edit puts the cursor behind what was just typed, pasted or set: that
    // is what gives way, as much as does not fit.
    const qsizetype cursor = qBound(qsizetype(0), qsizetype(pos), input.size());
    const qsizetype from = stepBack(input, cursor, excess);
    excess -= count(QStringView(input).mid(from, cursor - from));
    input.remove(from, cursor - from);
    pos = int(from);
    if (excess > 0)
        input.truncate(stepBack(input, input.size(), excess));
    pos = qMin(pos, int(input.size()));
    return Acceptable;
}

void limitCharacters(QLineEdit *edit, int maximum)
{
    edit->setValidator(new CharacterLimit(maximum, edit));
}

int characterLimit(const QLineEdit *edit)
{
    const auto *limit = qobject_cast<const CharacterLimit *>(edit->validator());
    return limit ? limit->maximum() : 0;
}
