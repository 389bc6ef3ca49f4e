#pragma once
// The question that follows switching exam mode on: whether the students'
// data drive is to be cleaned and whether their computers restart. Results
// (MainCommands.h): 8 clean and restart, 6 clean, 4 restart, 7 neither,
// 2 closed with the window's close button.

#include <QDialog>

class QCheckBox;
class QPushButton;

class TfrmKlausurOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKlausurOptions(QWidget* owner = nullptr);

    QCheckBox* RebootBox() const { return m_reboot; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* NoClearButton() const { return m_noClear; }

    // Shows the dialog modally, centred on its owner; its result.
    int Ask();

protected:
    // Esc closes like the close button: no choice.
    void reject() override;

private:
    QCheckBox* m_reboot;
    QPushButton* m_clear;
    QPushButton* m_noClear;
};
