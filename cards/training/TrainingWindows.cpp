/*
 * Registers the simulator window under "Simulator_Menu" with a step that stages its picture. The
 * step puts a guest card for the form's first door on the encoder, presents it, and hands the
 * window to the grab callback as "door". The encoder's state is read before the card goes on, and
 * the card is taken back off only when that state showed no card.
 */
#include "cards/CardsWindows.h"

#include "cards/training/Simulator_Form.h"
#include "lock/Identifiers.h"
#include "store/Clock.h"
#include "ui/WindowRegistry.h"

#include <QLabel>

namespace {

// The panel with a guest card of the first door on the encoder, presented to
// that door and to the next one.
void panelWithCard(QDialog *window, const std::function<void(const QString &)> &grab)
{
    auto *form = qobject_cast<TSimulator_Form *>(window);
    if (!form || form->doors().isEmpty())
        return;
    // When the encoder's state can't be read, the card stays on it afterwards.
    const std::optional<SimulatorControls::EncoderState> before = SimulatorControls::encoder();
    const Rooms::Door &door = form->doors().first();
    TCardData card;
    card.CardNo[0] = 5;
    card.Building = int16_t(door.place.building);
    card.Floor[0] = int16_t(door.place.floor);
    card.Room[0] = int16_t(door.place.roomNumber);
    card.Room[1] = card.Building;
    card.Room[2] = card.Floor[0];
    card.CardType[0] = GuestCardType;
    card.Override = 1;
    const QDateTime now = Clock::now();
    DateTimeToCardTime(now.addSecs(-3600), card.StartTime);
    DateTimeToCardTime(now.addDays(1), card.EndTime);
    SimulatorControls::putCard(card);
    form->refreshEncoder();
    // The second door, when there is one, gets the card first, so the first door's presentation
    // comes last before the grab.
    if (form->doors().size() > 1) {
        form->chooseDoor(form->doors().at(1).roomStr);
        form->Present_BtClick();
    }
    form->chooseDoor(door.roomStr);
    form->Present_BtClick();
    grab(QStringLiteral("door"));
    if (before && before->card == SimulatorControls::CardOnEncoder::None)
        SimulatorControls::takeCard();
}

} // namespace

void registerTrainingWindows(WindowRegistry &registry)
{
    registry.add(
        QStringLiteral("Simulator_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TSimulator_Form(parent); }, panelWithCard);
}
