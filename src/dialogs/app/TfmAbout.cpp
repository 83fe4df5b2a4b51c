/*
 * Builds the about window once and refills it at each new showing. showEvent centres the window
 * and goes through FormShow to FillAboutBox, which resets the memo and starts the update query;
 * the answer arrives later as a signal and showUpdateResult appends it to the memo. The memo's
 * text is also input: the OK button searches it to decide between hiding the window and showing a
 * note. Child positions that depend on the window size are computed in resizeEvent.
 */
#include "dialogs/app/TfmAbout.h"

#include "dialogs/UpdateQuery.h"
#include "dialogs/app/UpdateCheck.h"
#include "settings/ProgramInfo.h"
#include "settings/app/WindowPropertyStore.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

// The search for this word is case-sensitive. DescriptionText does not contain it, so OK normally
// hides the window; the word has to be typed into the memo, which is left editable, or come in
// with the status line.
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
// resizeEvent subtracts design coordinates from these sizes to get the distances to the right and
// bottom edges, so changing them here also moves the memo's bottom edge and the OK button.
const int DesignWidth = 320;
const int DesignHeight = 365;
} // namespace

TfmAbout::TfmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(QStringLiteral(":/images/keywren.png")));
    // The window is still hidden, so Qt holds the resize event back until just before the first
    // show. By then mDescription, bOk and lMotto exist, which resizeEvent uses without a null
    // check.
    resize(DesignWidth, DesignHeight);
    QFont f(QStringLiteral("Tahoma"));
    // Font sizes are set in pixels, like the fixed geometries below, so text and boxes do not
    // drift apart when the font resolution differs.
    f.setPixelSize(11);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    iLogo = new QLabel(this);
    iLogo->setObjectName(QStringLiteral("iLogo"));
    iLogo->setGeometry(10, 16, 60, 60);
    iLogo->setPixmap(QPixmap(QStringLiteral(":/images/keywren.png"))
                         .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    lProductVersion = new QLabel(QStringLiteral("Software Version"), this);
    lProductVersion->setObjectName(QStringLiteral("lProductVersion"));
    lProductVersion->setGeometry(72, 16, 200, 16);
    QFont system(QStringLiteral("System"));
    system.setPixelSize(16);
    lProductVersion->setFont(system);

    lRelease = new QLabel(this);
    lRelease->setObjectName(QStringLiteral("lRelease"));
    lRelease->setGeometry(72, 35, 240, 13);

    // A label that looks and acts like a link: plain text, so nothing in it is interpreted.
    lWebAddress = new QLabel(ProgramInfo::WebAddress, this);
    lWebAddress->setObjectName(QStringLiteral("lWebAddress"));
    lWebAddress->setGeometry(72, 52, 240, 13);
    lWebAddress->setTextFormat(Qt::PlainText);
    lWebAddress->setCursor(Qt::PointingHandCursor);
    lWebAddress->setToolTip(ProgramInfo::WebAddress);
    QFont link = lWebAddress->font();
    link.setUnderline(true);
    lWebAddress->setFont(link);
    // Starts from the label's current palette, so only the text colour changes and the rest stays
    // as inherited from the window.
    QPalette linkPal = lWebAddress->palette();
    linkPal.setColor(QPalette::WindowText, QColor(0, 0, 0xcc));
    lWebAddress->setPalette(linkPal);
    // Plain text gives the label no link handling of its own; the click is recognised in
    // eventFilter.
    lWebAddress->installEventFilter(this);

    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(9);
    mDescription->setFont(memoFont);

    bOk = new QPushButton(QStringLiteral("OK"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    connect(bOk, &QPushButton::clicked, this, &TfmAbout::Button1Click);

    lMotto = new QLabel(QStringLiteral("Keying is its own reward."), this);
    lMotto->setObjectName(QStringLiteral("lMotto"));
    lMotto->setFont(memoFont);
    lMotto->setAlignment(Qt::AlignCenter);

    setTabOrder(mDescription, bOk);

    // Created and connected once, then reused by each fill. Connecting again in FillAboutBox would
    // append the status several times for one answer.
    m_update = new UpdateCheck(this);
    connect(m_update, &UpdateCheck::finished, this, &TfmAbout::showUpdateResult);
    new WindowPropertyStore(this, {});
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::FillAboutBox()
{
    lProductVersion->setText(ProgramInfo::ProductName + QStringLiteral(" v") +
                             ProgramInfo::ProgramVersion);
    lRelease->setText(QStringLiteral("Release ") + ProgramInfo::ProgramVersion);
    setWindowTitle(QStringLiteral("Keywren About"));
    // Replaces the whole memo, including an earlier status or the note, so nothing piles up over
    // repeated showings. It comes before the query starts, so the status lands below the
    // description.
    mDescription->setPlainText(DescriptionText);
    // start() drops a query of an earlier fill: its answer would be stale.
    m_update->start(BuildUpdateQuery(), UpdateQueryTimeoutMs);
}

void TfmAbout::showUpdateResult(const QString &result)
{
    // An empty result gives an empty status: the heading is still appended and the signal still
    // sent.
    const QString status = AboutUpdateStatus(result);
    // One added entry: an empty line, "UPDATES:" and the status line.
    mDescription->appendPlainText(QStringLiteral("\nUPDATES:\n") + status);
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
    if (mDescription->toPlainText().contains(SurpriseWord)) {
        mDescription->setPlainText(SurpriseText);
        return;
    }
    // Nothing here stops a running query; an answer that comes while the window is hidden goes
    // into the memo and is overwritten at the next showing.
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
        // The frame, title bar included, is what gets centred, and move() also places the frame's
        // corner, so the two agree. A position the user dragged the window to is not kept for the
        // next showing.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TfmAbout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // mDescription is anchored to all four sides, bOk to the right and bottom, lMotto fills the
    // bottom edge: the distances of the 320 x 365 design are kept.
    const int w = width();
    const int h = height();
    // 365 - 312 leaves 53 pixels below the memo. At the design height it is 365 - 96 - 53 = 216
    // high; a window 100 pixels taller makes it 316.
    mDescription->setGeometry(10, 96, w - 20, h - 96 - (DesignHeight - 312));
    // Keeps the left edge 85 pixels from the window's right side and the top 38 from the bottom.
    // With a width of 75 that leaves a margin of 10 on the right.
    bOk->setGeometry(w - (DesignWidth - 235), h - (DesignHeight - 327), 75, 21);
    lMotto->setGeometry(0, h - 11, w, 11);
}

bool TfmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has since left
    // it. The rectangle test therefore lets the user cancel by dragging off the label before
    // letting go.
    if (watched == lWebAddress && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            lWebAddress->rect().contains(mouse->position().toPoint())) {
            Label3Click();
            // The handled click ends here and does not reach the label; other events pass on
            // below.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
