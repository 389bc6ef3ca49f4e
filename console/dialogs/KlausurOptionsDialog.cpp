/*
 * A modal, fixed-size dialog for exam mode: an information text on a cream background, a reboot
 * check box and two buttons. Each button ends the dialog with one of four codes, combining clear
 * or keep with the state of the check box. Closing the dialog returns kExamClosed. Ask centres the
 * dialog over the owner's top-level window and returns exec's code.
 */
#include "console/dialogs/KlausurOptionsDialog.h"

#include "console/mainwindow/MainCommands.h"
#include "console/studentlist/StudentListTexts.h"
#include "ui/PlainText.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
// buttons.
TfrmKlausurOptions::TfrmKlausurOptions(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmKlausurOptions"));
    setWindowTitle(QString::fromUtf8(kExamDialogCaption));
    setModal(true);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("lblInfo"));
    SetMarkup(*text, QString::fromUtf8(kExamDialogText));
    text->setWordWrap(true);
    text->setMargin(10);
    text->setAutoFillBackground(true);
    QPalette cream = text->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    text->setPalette(cream);
    text->setMinimumWidth(420);

    m_reboot = new QCheckBox(QString::fromUtf8(kExamDialogReboot), this);
    m_reboot->setObjectName(QStringLiteral("cbReboot"));
    m_clear = new QPushButton(QString::fromUtf8(kExamDialogClear), this);
    m_clear->setObjectName(QStringLiteral("btnDelAndRestart"));
    m_noClear = new QPushButton(QString::fromUtf8(kExamDialogNoClear), this);
    m_noClear->setObjectName(QStringLiteral("btnNone"));
    // The button that does not clear is the default, so pressing Enter never clears data.
    m_noClear->setDefault(true);
    m_noClear->setAutoDefault(true);
    m_clear->setAutoDefault(false);

    // Example: the clear button with the box ticked gives kExamClearAndReboot, and with the box
    // unticked gives kExamClear.
    connect(m_clear, &QPushButton::clicked, this,
            [this] { done(m_reboot->isChecked() ? kExamClearAndReboot : kExamClear); });
    connect(m_noClear, &QPushButton::clicked, this,
            [this] { done(m_reboot->isChecked() ? kExamReboot : kExamNothing); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_noClear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_reboot);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Escape and the close box return kExamClosed instead of QDialog's usual rejected code.
void TfrmKlausurOptions::reject() { done(kExamClosed); }

int TfrmKlausurOptions::Ask() {
    m_noClear->setFocus();
    if (QWidget* owner = parentWidget()) {
        // The size is settled before width and height are read, so the centring uses the final
        // size. Without an owner, the dialog is not moved.
        adjustSize();
        const QPoint centre = owner->window()->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
        KeepWindowOnScreen(*this);
    }
    return exec();
}
