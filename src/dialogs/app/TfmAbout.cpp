#include "dialogs/app/TfmAbout.h"

#include "dialogs/UpdateQuery.h"
#include "dialogs/app/UpdateCheck.h"
#include "settings/ProgramInfo.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

TfmAbout *TfmAbout::s_instance = nullptr;

const QString TfmAbout::SurpriseWord = QStringLiteral("QSL");
const QString TfmAbout::SurpriseText =
    QStringLiteral("QSL: your signal is received.\n"
                   "\n"
                   "A wren weighs about ten grams, yet its song carries across a whole valley. "
                   "Short signals, sent clearly, go a long way.\n"
                   "\n"
                   "73 and good keying!");
const QString TfmAbout::DescriptionText = QStringLiteral(
    "Keywren turns one key of your keyboard into a straight telegraph key. It times every "
    "press and pause, decodes what you key into text through a Morse dictionary, and sounds "
    "a side tone while the key is down.\n"
    "\n"
    "It also converts text to Morse notation and back, plays text as Morse tones, and starts "
    "programs of your choice on long presses, long pauses or chosen codes.");

namespace {
const int DesignWidth = 320;
const int DesignHeight = 365;
} // namespace

TfmAbout::TfmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    s_instance = this;
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(QStringLiteral(":/images/keywren.png")));
    resize(DesignWidth, DesignHeight);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 16, 60, 60);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/keywren.png"))
                          .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Label1 = new QLabel(QStringLiteral("Software Version"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 16, 200, 16);
    QFont system(QStringLiteral("System"));
    system.setPixelSize(16);
    Label1->setFont(system);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(72, 35, 240, 13);

    // A label that looks and acts like a link: plain text, so nothing in it is interpreted.
    Label3 = new QLabel(ProgramInfo::WebAddress, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(72, 52, 240, 13);
    Label3->setTextFormat(Qt::PlainText);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setToolTip(ProgramInfo::WebAddress);
    QFont link = Label3->font();
    link.setUnderline(true);
    Label3->setFont(link);
    QPalette linkPal = Label3->palette();
    linkPal.setColor(QPalette::WindowText, QColor(0, 0, 0xcc));
    Label3->setPalette(linkPal);
    Label3->installEventFilter(this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(9);
    Memo1->setFont(memoFont);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TfmAbout::Button1Click);

    Label4 = new QLabel(QStringLiteral("Keying is its own reward."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(memoFont);
    Label4->setAlignment(Qt::AlignCenter);

    setTabOrder(Memo1, Button1);

    m_update = new UpdateCheck(this);
    connect(m_update, &UpdateCheck::finished, this, &TfmAbout::showUpdateResult);
}

TfmAbout::~TfmAbout()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void TfmAbout::FillAboutBox()
{
    Label1->setText(ProgramInfo::ProductName + QStringLiteral(" v") + ProgramInfo::ProgramVersion);
    Label2->setText(QStringLiteral("Release ") + ProgramInfo::ProgramVersion);
    setWindowTitle(QStringLiteral("Keywren About"));
    Memo1->setPlainText(DescriptionText);
    // start() drops a query of an earlier fill: its answer would be stale.
    m_update->start(BuildUpdateQuery(), UpdateQueryTimeoutMs);
}

void TfmAbout::showUpdateResult(const QString &result)
{
    const QString status = AboutUpdateStatus(result);
    // One added entry: an empty line, "UPDATES:" and the status line.
    Memo1->appendPlainText(QStringLiteral("\nUPDATES:\n") + status);
    emit updateStatusShown(status);
}

bool TfmAbout::updatePending() const
{
    return m_update->isRunning();
}

void TfmAbout::FormShow()
{
    FillAboutBox();
}

void TfmAbout::Button1Click()
{
    if (Memo1->toPlainText().contains(SurpriseWord)) {
        Memo1->setPlainText(SurpriseText);
        return;
    }
    hide();
}

void TfmAbout::Label3Click()
{
    QDesktopServices::openUrl(QUrl(ProgramInfo::WebAddress));
}

void TfmAbout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window system re-showing it (un-minimising) is no new showing
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TfmAbout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Memo1 is anchored to all four sides, Button1 to the right and bottom, Label4 fills the
    // bottom edge: the distances of the 320 x 365 design are kept.
    const int w = width();
    const int h = height();
    Memo1->setGeometry(10, 96, w - 20, h - 96 - (DesignHeight - 312));
    Button1->setGeometry(w - (DesignWidth - 235), h - (DesignHeight - 327), 75, 21);
    Label4->setGeometry(0, h - 11, w, 11);
}

bool TfmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label3->rect().contains(mouse->position().toPoint())) {
            Label3Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
