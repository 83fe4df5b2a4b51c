#include "main/TfMainControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The strip above the text. Its children keep their distance to the right and bottom edges
// as the strip is resized (the code box widens with the window, the two labels stay at the
// bottom when the height changes).
class TopPanel : public QWidget
{
public:
    using QWidget::QWidget;
    QLabel *stretchRight = nullptr;  // right edge anchored
    QList<QWidget *> anchoredBottom; // bottom edge anchored
    int rightGap = 6;
    QList<int> bottomGaps;

    void anchor()
    {
        if (stretchRight)
            rightGap = width() - stretchRight->geometry().right() - 1;
        bottomGaps.clear();
        for (QWidget *w : anchoredBottom)
            bottomGaps << height() - w->geometry().bottom() - 1;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (stretchRight) {
            QRect r = stretchRight->geometry();
            r.setRight(width() - rightGap - 1);
            stretchRight->setGeometry(r);
        }
        for (int i = 0; i < anchoredBottom.size() && i < bottomGaps.size(); ++i) {
            QWidget *w = anchoredBottom[i];
            w->move(w->x(), height() - bottomGaps[i] - w->height());
        }
    }
};

QLabel *codeBox(QWidget *parent, const QRect &geometry)
{
    auto *box = new QLabel(parent);
    box->setGeometry(geometry);
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::black);
    box->setPalette(pal);
    // Text (and border) in the toolkit's colour for text on a dark background: its default
    // text colour, black, would not show on the black box.
    box->setForegroundRole(QPalette::BrightText);
    QFont f = box->font();
    f.setBold(true);
    f.setPixelSize(21);
    box->setFont(f);
    return box;
}

} // namespace

TfMainControls CreateTfMainControls(QMainWindow &window)
{
    TfMainControls c;
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *panel = new TopPanel(central);
    c.Panel1 = panel;
    c.Panel1->setObjectName(QStringLiteral("Panel1"));
    c.Panel1->setFixedHeight(72);
    c.Panel1->resize(400, 72);

    c.leHoldLabel = new QLabel(QStringLiteral("OFF"), c.Panel1);
    c.leHoldLabel->setObjectName(QStringLiteral("leHoldLabel"));
    c.leHoldLabel->setGeometry(0, 0, 22, 15);
    c.leHoldLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        // "OFF" must fit the 22 pixels left of the hold time in any font.
        QFont f = c.leHoldLabel->font();
        f.setPixelSize(11);
        c.leHoldLabel->setFont(f);
    }
    c.leHold = new QLineEdit(QStringLiteral("0"), c.Panel1);
    c.leHold->setObjectName(QStringLiteral("leHold"));
    c.leHold->setGeometry(24, 0, 64, 15);
    c.leHold->setReadOnly(true);
    c.leHold->setFrame(false);
    c.leHold->setFocusPolicy(Qt::ClickFocus);
    {
        QFont f = c.leHold->font();
        f.setBold(true);
        c.leHold->setFont(f);
        QPalette pal = c.leHold->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        c.leHold->setPalette(pal);
    }

    c.lML = new QLabel(QStringLiteral("Morse-code"), c.Panel1);
    c.lML->setObjectName(QStringLiteral("lML"));
    // Headings may grow to the right where nothing else sits, so longer captions (other
    // fonts, other languages) are not cut off.
    c.lML->setGeometry(96, 0, 298, 15);

    c.Panel2 = new QWidget(c.Panel1);
    c.Panel2->setObjectName(QStringLiteral("Panel2"));
    c.Panel2->setGeometry(2, 17, 89, 30);
    c.iKeyOpen = new QLabel(c.Panel2);
    c.iKeyOpen->setObjectName(QStringLiteral("iKeyOpen"));
    c.iKeyOpen->setPixmap(QPixmap(QStringLiteral(":/images/key_open.png")));
    c.iKeyOpen->setGeometry(0, 0, 88, 30);
    c.iKeyOpen->hide();
    c.iKeyClose = new QLabel(c.Panel2);
    c.iKeyClose->setObjectName(QStringLiteral("iKeyClose"));
    c.iKeyClose->setPixmap(QPixmap(QStringLiteral(":/images/key_close.png")));
    c.iKeyClose->setGeometry(0, 0, 88, 30);

    c.stMorseCode = codeBox(c.Panel1, QRect(96, 17, 26, 30));
    c.stMorseCode->setObjectName(QStringLiteral("stMorseCode"));
    c.stMorseSymbol = codeBox(c.Panel1, QRect(128, 17, 266, 30));
    c.stMorseSymbol->setObjectName(QStringLiteral("stMorseSymbol"));

    c.lKeyPos = new QLabel(QStringLiteral("Key position"), c.Panel1);
    c.lKeyPos->setObjectName(QStringLiteral("lKeyPos"));
    c.lKeyPos->setGeometry(2, 29, 200, 15);
    c.lKeyPos->hide();
    c.lText = new QLabel(QStringLiteral("Text"), c.Panel1);
    c.lText->setObjectName(QStringLiteral("lText"));
    c.lText->setGeometry(2, 53, 200, 15);

    panel->stretchRight = c.stMorseSymbol;
    panel->anchoredBottom = {c.lKeyPos, c.lText};
    panel->anchor();

    c.mText = new QPlainTextEdit(central);
    c.mText->setObjectName(QStringLiteral("mText"));
    c.mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    c.mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.mText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QFont f = c.mText->font();
        f.setBold(true);
        c.mText->setFont(f);
    }

    layout->addWidget(c.Panel1);
    layout->addWidget(c.mText, 1);
    window.setCentralWidget(central);

    c.sb = new QStatusBar(&window);
    c.sb->setObjectName(QStringLiteral("sb"));
    c.sb->setFixedHeight(23);
    c.sb->setSizeGripEnabled(false);
    window.setStatusBar(c.sb);

    c.tAutoSaveFile = new QTimer(&window);
    c.tAutoSaveFile->setObjectName(QStringLiteral("tAutoSaveFile"));
    return c;
}
