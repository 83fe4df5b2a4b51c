#include "dialogs/app/TfASCIICodeDialog.h"

#include "dialogs/KeyCodeTables.h"
#include "platform/VirtualKeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

} // namespace

TfASCIICodeDialog::TfASCIICodeDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fASCIICodeDialog"));
    setWindowTitle(QStringLiteral("Choose ASCII-code"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(523, 94);
    move(415, 232);

    auto list = [this](const char *name, const QStringList &entries, const QRect &geometry) {
        auto *cb = new QComboBox(this);
        cb->setObjectName(QString::fromLatin1(name));
        cb->setEditable(false);
        cb->addItems(entries);
        cb->setMaxVisibleItems(20);
        cb->setGeometry(geometry);
        cb->setCurrentIndex(0);
        // Every way of changing one list (mouse, keys, wheel, code) moves the other three;
        // SelectCode skips a list that is already there, so this ends after one round.
        connect(cb, &QComboBox::currentIndexChanged, this, [this, cb] { cbDecCodeChange(cb); });
        return cb;
    };
    lDecCode = label(this, "lDecCode", QStringLiteral("DEC"), QRect(9, 12, 22, 15));
    cbDecCode = list("cbDecCode", DecimalCodeNames(), QRect(37, 8, 43, 23));
    lHexCode = label(this, "lHexCode", QStringLiteral("HEX"), QRect(96, 12, 22, 15));
    cbHexCode = list("cbHexCode", HexCodeNames(), QRect(124, 8, 40, 23));
    lCharCode = label(this, "lCharCode", QStringLiteral("CHAR"), QRect(176, 12, 32, 15));
    cbCharCode = list("cbCharCode", CharacterCodeNames(), QRect(214, 8, 55, 23));
    lVirtualKeyCode = label(this, "lVirtualKeyCode", QStringLiteral("VK"), QRect(288, 12, 14, 15));
    cbVirtualKeyCode = list("cbVirtualKeyCode", VirtualKeyCodeNames(), QRect(307, 8, 207, 23));
    bChooseKeyBoardButton =
        button(this, "bChooseKeyBoardButton", QStringLiteral("Press to choose ASCII-code"),
               QRect(9, 51, 321, 25));
    bbOk = button(this, "bbOk", QStringLiteral("OK"), QRect(344, 48, 75, 30));
    bbCancel = button(this, "bbCancel", QStringLiteral("Cancel"), QRect(439, 48, 75, 30));
    bbOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    bbCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    bbOk->setDefault(true);
    // Escape ends the dialog as Cancel (QDialog's own Escape handling calls reject()).
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bChooseKeyBoardButton, &QPushButton::clicked, this,
            &TfASCIICodeDialog::bChooseKeyBoardButtonClick);

    setTabOrder(cbDecCode, cbHexCode);
    setTabOrder(cbHexCode, cbCharCode);
    setTabOrder(cbCharCode, cbVirtualKeyCode);
    setTabOrder(cbVirtualKeyCode, bChooseKeyBoardButton);
    setTabOrder(bChooseKeyBoardButton, bbOk);
    setTabOrder(bbOk, bbCancel);
    fitToFonts();
}

// The design sizes are minimums: where the fonts need more room (another platform's font, a
// long translated caption) the controls grow and everything right of them moves along.
void TfASCIICodeDialog::fitToFonts()
{
    auto row = [](std::initializer_list<QWidget *> widgets, int gap) {
        QWidget *previous = nullptr;
        for (QWidget *w : widgets) {
            QRect g = w->geometry();
            if (previous)
                g.moveLeft(qMax(g.left(), previous->geometry().right() + 1 + gap));
            g.setWidth(qMax(g.width(), w->sizeHint().width()));
            w->setGeometry(g);
            previous = w;
        }
    };
    row({lDecCode, cbDecCode, lHexCode, cbHexCode, lCharCode, cbCharCode, lVirtualKeyCode,
         cbVirtualKeyCode},
        6);
    row({bChooseKeyBoardButton, bbOk, bbCancel}, 14);
    const int right = qMax(cbVirtualKeyCode->geometry().right(), bbCancel->geometry().right());
    setFixedSize(qMax(523, right + 9), 94);
}

qint32 TfASCIICodeDialog::ShowForCode(qint32 code)
{
    setWindowTitle(KeyDialogCaption);
    bChooseKeyBoardButton->setText(KeyDialogChooseText);
    bbOk->setText(KeyDialogOkText);
    bbCancel->setText(KeyDialogCancelText);
    fitToFonts();
    if (code >= 0 && code <= 255)
        SelectCode(code);
    WaitingForKey = false;
    if (exec() == QDialog::Accepted)
        code = cbDecCode->currentIndex();
    if (WaitingForKey) {
        bChooseKeyBoardButton->setText(SavedButtonCaption);
        WaitingForKey = false;
    }
    return code;
}

void TfASCIICodeDialog::SelectCode(int code)
{
    for (QComboBox *cb : {cbDecCode, cbHexCode, cbCharCode, cbVirtualKeyCode})
        if (cb->currentIndex() != code)
            cb->setCurrentIndex(code);
}

void TfASCIICodeDialog::cbDecCodeChange(QComboBox *sender)
{
    if (sender->currentIndex() >= 0)
        SelectCode(sender->currentIndex());
}

void TfASCIICodeDialog::bChooseKeyBoardButtonClick()
{
    if (WaitingForKey)
        return;
    SavedButtonCaption = bChooseKeyBoardButton->text();
    bChooseKeyBoardButton->setText(KeyDialogWaitingText);
    WaitingForKey = true;
}

void TfASCIICodeDialog::FormKeyUp(int key)
{
    // A key without a virtual-key code (0, "n/a") cannot serve as the telegraph key: keep
    // waiting for one that has a code.
    if (!WaitingForKey || key <= 0 || key > 255)
        return;
    SelectCode(key);
    bChooseKeyBoardButton->setText(SavedButtonCaption);
    WaitingForKey = false;
}

void TfASCIICodeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Key preview: the window handle sees every key event once, before the focused control.
    if (QWindow *window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool TfASCIICodeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int sided =
            SidedCodes ? SidedVirtualKey(key->nativeVirtualKey(), key->nativeScanCode()) : 0;
        FormKeyUp(sided != 0 ? sided
                             : VirtualKeyFromKeyEvent(key->key(), key->nativeVirtualKey(),
                                                      key->modifiers()));
    }
    return QDialog::eventFilter(watched, event); // the key goes on to the focused control
}

QString ChooseKeyCode(TfASCIICodeDialog *dialog, const QString &text)
{
    // A key that may be left unset (the dash paddle) starts from code 0 and stays unset when
    // nothing is chosen.
    if (dialog->sidedCodes() && text.trimmed().isEmpty()) {
        const qint32 chosen = dialog->ShowForCode(0);
        return chosen == 0 ? text : QString::number(chosen);
    }
    const qint32 code = ParseKeyCodeText(text);
    return QString::number(dialog->ShowForCode(code));
}
