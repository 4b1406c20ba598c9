#pragma once

#include "lock/SimulatorControls.h"
#include "store/Rooms.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TLanguage;

// The card encoder simulator on the screen, for training: the encoder and the
// card lying on it, and the hotel's doors, each with a virtual lock that
// judges the card presented to it. Not modal: it stays open beside the card
// windows, which see its changes at their next encoder call.
class TSimulator_Form : public QDialog {
    Q_OBJECT
public:
    explicit TSimulator_Form(QWidget *parent = nullptr);

    QGroupBox *Encoder_Group = nullptr;
    QLabel *Device_Caption = nullptr;
    QLabel *Device_Value = nullptr;
    QLabel *Password_Caption = nullptr;
    QLabel *Password_Value = nullptr;
    // The card lying on the encoder, one caption and one value per line.
    QLabel *CardType_Caption = nullptr;
    QLabel *CardType_Value = nullptr;
    QLabel *CardNo_Caption = nullptr;
    QLabel *CardNo_Value = nullptr;
    QLabel *Building_Caption = nullptr;
    QLabel *Building_Value = nullptr;
    QLabel *Floor_Caption = nullptr;
    QLabel *Floor_Value = nullptr;
    QLabel *Room_Caption = nullptr;
    QLabel *Room_Value = nullptr;
    QLabel *District_Caption = nullptr;
    QLabel *District_Value = nullptr;
    QLabel *Start_Caption = nullptr;
    QLabel *Start_Value = nullptr;
    QLabel *End_Caption = nullptr;
    QLabel *End_Value = nullptr;
    QLabel *Override_Caption = nullptr;
    QLabel *Override_Value = nullptr;
    QLabel *Records_Caption = nullptr;
    QLabel *Records_Value = nullptr;
    QPushButton *PutBlank_Bt = nullptr;
    QPushButton *TakeCard_Bt = nullptr;
    QCheckBox *Connected_CB = nullptr;
    QGroupBox *Simulator_Doors = nullptr;
    QLabel *Doors_Label = nullptr;
    QTableWidget *Doors_Grid = nullptr;
    QPushButton *Present_Bt = nullptr;
    QLabel *Answer_Label = nullptr;
    QLabel *Events_Label = nullptr;
    QTableWidget *Events_Grid = nullptr;
    QPushButton *Close_Bt = nullptr;
    TLanguage *Language1 = nullptr;
    // The door list's own messages (the lock's answers): component "Simulator_Doors".
    TLanguage *DoorsLanguage = nullptr;

    // Shows the encoder and its card as the simulator has them now.
    void refreshEncoder();
    // Presents the encoder's card to the chosen door's lock and shows its answer.
    void Present_BtClick();
    // Chooses the door of that door-plate; false when the hotel has none.
    bool chooseDoor(const QString &roomStr);
    // The chosen door's openings and refusals.
    void refreshEvents();

    const QList<Rooms::Door> &doors() const { return m_doors; }

private:
    QString message(int number) const;
    QString doorsMessage(int number) const;
    QString cardTypeText(int type) const;
    QString answerText(SimulatorControls::Answer answer) const;
    void showCard(const SimulatorControls::EncoderState *state);
    const Rooms::Door *chosenDoor() const;
    void fillDoors();

    QList<Rooms::Door> m_doors;
    QTimer *m_poll = nullptr;
};
