/*
 * A turn takes the shared RoomsChanged flag only while it is clear, and only a turn that took it
 * re-enables its button when destroyed.
 */
#include "ui/CardWrite.h"

#include "store/AppState.h"

#include <QPushButton>

CardWriteTurn::CardWriteTurn(QPushButton *button)
    : m_button(button)
    , m_taken(!RoomsChanged)
{
    if (m_taken)
        RoomsChanged = true;
}

CardWriteTurn::~CardWriteTurn()
{
    if (m_taken)
        m_button->setEnabled(true);
}

void CardWriteTurn::hold(QWidget *window)
{
    m_button->setEnabled(false);
    window->repaint();
}
