#pragma once

class QPushButton;
class QWidget;

// One press of a window's card-writing button. The turn is refused while the
// board has not yet caught up with the last card; taken, it marks the rooms as
// changed and, whatever happens to the write (a database error included),
// enables the button again when it ends.
//
//     CardWriteTurn turn(Confirm_Bt);
//     if (!turn)
//         return;
//     turn.hold(this);
//     ShowPromptMessage(issue...(request));
class CardWriteTurn {
public:
    explicit CardWriteTurn(QPushButton *button);
    ~CardWriteTurn();
    CardWriteTurn(const CardWriteTurn &) = delete;
    CardWriteTurn &operator=(const CardWriteTurn &) = delete;

    explicit operator bool() const { return m_taken; }

    // Disables the button and draws the window at once. Events are not
    // processed: the board's timer must not run half-way through the write.
    void hold(QWidget *window);

private:
    QPushButton *m_button;
    bool m_taken;
};
