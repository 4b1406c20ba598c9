#pragma once

#include <QStringView>
#include <QValidator>

class QLineEdit;

// A line edit's length limit in whole characters. QLineEdit::setMaxLength
// counts UTF-16 units and cuts a character outside the basic plane in half;
// this counts such a character once and never cuts it. Like setMaxLength, it
// keeps what fits of a typed, pasted or set text and drops the rest.
class CharacterLimit : public QValidator {
    Q_OBJECT
public:
    CharacterLimit(int maximum, QObject *parent);

    State validate(QString &input, int &pos) const override;
    int maximum() const { return m_maximum; }

    // Characters of text, a surrogate pair counted once.
    static int count(QStringView text);

private:
    int m_maximum;
};

// Limits edit to maximum characters.
void limitCharacters(QLineEdit *edit, int maximum);
// The limit of edit in characters; 0 without one.
int characterLimit(const QLineEdit *edit);
