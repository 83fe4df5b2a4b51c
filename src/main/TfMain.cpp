#include "main/TfMain.h"

#include "dialogs/app/TfmAbout.h"
#include "main/CommandGuard.h"
#include "morse/MorseDictionary.h"
#include "morse/app/TKeyerThread.h"
#include "morse/app/TMorseThread.h"
#include "settings/app/TFormSettings.h"
#include "sound/app/TPlayTextAsMorseThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TfMain *TfMain::s_instance = nullptr;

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

TfMain::TfMain(QWidget *parent) : QMainWindow(parent)
{
    s_instance = this;
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Keywren"));
    setWindowIcon(QIcon(QStringLiteral(":/images/keywren.png")));
    createControls();
    createMenu();
    setGeometry(0, 0, 400, 250);
    FormCreate();
}

TfMain::~TfMain()
{
    // The workers use the keying state and the controls: they end before any of it goes,
    // whichever way the window is destroyed (closing stops the decoder only when the Start
    // command is enabled).
    if (PlayThread) {
        PlayThread->cancel();
        PlayThread->wait();
    }
    stopKeyingThreads();
    if (s_instance == this)
        s_instance = nullptr;
}

void TfMain::createControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *panel = new TopPanel(central);
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(72);
    Panel1->resize(400, 72);

    leHoldLabel = new QLabel(QStringLiteral("OFF"), Panel1);
    leHoldLabel->setObjectName(QStringLiteral("leHoldLabel"));
    leHoldLabel->setGeometry(0, 0, 22, 15);
    leHoldLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        // "OFF" must fit the 22 pixels left of the hold time in any font.
        QFont f = leHoldLabel->font();
        f.setPixelSize(11);
        leHoldLabel->setFont(f);
    }
    leHold = new QLineEdit(QStringLiteral("0"), Panel1);
    leHold->setObjectName(QStringLiteral("leHold"));
    leHold->setGeometry(24, 0, 64, 15);
    leHold->setReadOnly(true);
    leHold->setFrame(false);
    leHold->setFocusPolicy(Qt::ClickFocus);
    {
        QFont f = leHold->font();
        f.setBold(true);
        leHold->setFont(f);
        QPalette pal = leHold->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        leHold->setPalette(pal);
    }

    lML = new QLabel(QStringLiteral("Morse-code"), Panel1);
    lML->setObjectName(QStringLiteral("lML"));
    // Headings may grow to the right where nothing else sits, so longer captions (other
    // fonts, other languages) are not cut off.
    lML->setGeometry(96, 0, 298, 15);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(2, 17, 89, 30);
    iKeyOpen = new QLabel(Panel2);
    iKeyOpen->setObjectName(QStringLiteral("iKeyOpen"));
    iKeyOpen->setPixmap(QPixmap(QStringLiteral(":/images/key_open.png")));
    iKeyOpen->setGeometry(0, 0, 88, 30);
    iKeyOpen->hide();
    iKeyClose = new QLabel(Panel2);
    iKeyClose->setObjectName(QStringLiteral("iKeyClose"));
    iKeyClose->setPixmap(QPixmap(QStringLiteral(":/images/key_close.png")));
    iKeyClose->setGeometry(0, 0, 88, 30);

    stMorseCode = codeBox(Panel1, QRect(96, 17, 26, 30));
    stMorseCode->setObjectName(QStringLiteral("stMorseCode"));
    stMorseSymbol = codeBox(Panel1, QRect(128, 17, 266, 30));
    stMorseSymbol->setObjectName(QStringLiteral("stMorseSymbol"));

    lKeyPos = new QLabel(QStringLiteral("Key position"), Panel1);
    lKeyPos->setObjectName(QStringLiteral("lKeyPos"));
    lKeyPos->setGeometry(2, 29, 200, 15);
    lKeyPos->hide();
    lText = new QLabel(QStringLiteral("Text"), Panel1);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setGeometry(2, 53, 200, 15);

    panel->stretchRight = stMorseSymbol;
    panel->anchoredBottom = {lKeyPos, lText};
    panel->anchor();

    mText = new QPlainTextEdit(central);
    mText->setObjectName(QStringLiteral("mText"));
    mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QFont f = mText->font();
        f.setBold(true);
        mText->setFont(f);
    }

    layout->addWidget(Panel1);
    layout->addWidget(mText, 1);
    setCentralWidget(central);

    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFixedHeight(23);
    sb->setSizeGripEnabled(false);
    setStatusBar(sb);

    tAutoSaveFile = new QTimer(this);
    tAutoSaveFile->setObjectName(QStringLiteral("tAutoSaveFile"));
    connect(tAutoSaveFile, &QTimer::timeout, this,
            [this] { RunGuarded(this, [this] { tAutoSaveFileTimer(); }); });
}

void TfMain::createMenu()
{
    QMenuBar *mm = menuBar();
    mm->setObjectName(QStringLiteral("mm"));
    miMainMenu = mm->addMenu(QStringLiteral("Menu"));
    miMainMenu->setObjectName(QStringLiteral("miMainMenu"));

    auto item = [this](QMenu *parent, const char *name, const QString &caption,
                       void (TfMain::*handler)(), QKeySequence shortcut = {}, bool visible = true) {
        QAction *a = parent->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(visible);
        if (visible && !shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    auto submenu = [](QMenu *parent, const char *name, const QString &caption) {
        QMenu *m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto separator = [](QMenu *parent, const char *name) {
        QAction *a = parent->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    QMenu *root = miMainMenu;
    miAbout = item(root, "miAbout", QStringLiteral("About"), &TfMain::miAboutClick, Qt::Key_F1);
    miCheckUpdate =
        item(root, "miCheckUpdate", QStringLiteral("Check Update"), &TfMain::miCheckUpdateClick);
    miBreak = separator(root, "miBreak");
    miStart = item(root, "miStart", QStringLiteral("Start"), &TfMain::miStartClick, Qt::Key_F2);
    miExtra = submenu(root, "miExtra", QStringLiteral("Extra"));
    miPlayTextAsMorse = item(miExtra, "miPlayTextAsMorse", QStringLiteral("Play Text as Morse"),
                             &TfMain::miPlayTextAsMorseClick, {}, false);
    miPlayMorseAsMorse = item(miExtra, "miPlayMorseAsMorse", QStringLiteral("Play Morse as Morse"),
                              &TfMain::miPlayMorseAsMorseClick, {}, false);
    miConvertTextToMorse =
        item(miExtra, "miConvertTextToMorse", QStringLiteral("Convert Text to Morse"),
             &TfMain::miConvertTextToMorseClick);
    miConvertMorseToText =
        item(miExtra, "miConvertMorseToText", QStringLiteral("Convert Morse to Text"),
             &TfMain::miConvertMorseToTextClick);
    miBreak2 = separator(root, "miBreak2");
    miSettings = submenu(root, "miSettings", QStringLiteral("Settings"));
    miShowSettingsForm =
        item(miSettings, "miShowSettingsForm", QStringLiteral("Show Settings Form"),
             &TfMain::miShowSettingsFormClick, Qt::Key_F3);
    miShowSettingsForm->setCheckable(true);
    miSetCurrentProfile = item(miSettings, "miSetCurrentProfile", QStringLiteral("Set Current"),
                               &TfMain::miSetCurrentProfileClick);
    miLoadProfile = item(miSettings, "miLoadProfile", QStringLiteral("Load Profile"),
                         &TfMain::miLoadProfileClick);
    miSaveProfile = item(miSettings, "miSaveProfile", QStringLiteral("Save Profile"),
                         &TfMain::miSaveProfileClick);
    miLoadSettingsOnly =
        item(miSettings, "miLoadSettingsOnly", QStringLiteral("Load Settings Only"),
             &TfMain::miLoadSettingsOnlyClick, {}, false);
    miResetSettingsOnly =
        item(miSettings, "miResetSettingsOnly", QStringLiteral("Reset Settings Only"),
             &TfMain::miResetSettingsOnlyClick, {}, false);
    miResetProfile = item(miSettings, "miResetProfile", QStringLiteral("Reset Profile"),
                          &TfMain::miResetProfileClick);
    miLocalization = submenu(root, "miLocalization", QStringLiteral("Localization"));
    miSetLanguageFile = item(miLocalization, "miSetLanguageFile",
                             QStringLiteral("Set Language File"), &TfMain::miSetLanguageFileClick);
    miSetEnglish = item(miLocalization, "miSetEnglish", QStringLiteral("Set English"),
                        &TfMain::miSetEnglishClick);
    miSetFrench = item(miLocalization, "miSetFrench", QStringLiteral("Set French"),
                       &TfMain::miSetFrenchClick, {}, false);
    miSetRussian = item(miLocalization, "miSetRussian", QStringLiteral("Set Russian"),
                        &TfMain::miSetRussianClick, {}, false);
    miDumpCurrentLanguage =
        item(miLocalization, "miDumpCurrentLanguage", QStringLiteral("Dump Current Language"),
             &TfMain::miDumpCurrentLanguageClick, {}, false);
    miClear =
        item(root, "miClear", QStringLiteral("Clear Text"), &TfMain::miClearClick, Qt::Key_F4);
    miBreak1 = separator(root, "miBreak1");
    miExit = item(root, "miExit", QStringLiteral("Exit"), &TfMain::miExitClick, Qt::Key_F10);
}

void TfMain::Click(QAction *item)
{
    if (item && item->isEnabled())
        item->trigger();
}

void TfMain::FormCreate()
{
    keying.OffActive = false;
    keying.OnActive = false;
    keying.OffStart = 0;
    keying.OnStart = 0;
    keying.HoldShownAt = 0;
    keying.CharGapMark = 0;
    keying.WordGapMark = 0;
    keying.ExtOffMark = 0;
    keying.ExtOnMark = 0;
    keying.ExtOnFired = false;
    keying.ExtOffFired = false;
    MorseThread = nullptr;
    KeyerThread = nullptr;
    PlayThread = nullptr;
}

void TfMain::FormClose()
{
    if (keying.running())
        Click(miStart);
    SaveCurrentWork();
    MorseCodes.clear();
    SaveProfile(QString());
}

void TfMain::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // A playback in progress is cancelled first: its wait loop runs inside a command that
    // must unwind before the window can go away, so the close is retried once it has.
    if (PlayThread) {
        CancelPlayback();
        event->ignore();
        QTimer::singleShot(50, this, &QWidget::close);
        return;
    }
    m_closing = true;
    RunGuarded(this, [this] { FormClose(); });
    event->accept();
    // Closing the main window ends the program even while the about box or the settings
    // window is open.
    QCoreApplication::quit();
}

void TfMain::miAboutClick()
{
    TfmAbout *about = TfmAbout::instance();
    if (!about)
        return;
    about->setVisible(!about->isVisible());
}

void TfMain::miShowSettingsFormClick()
{
    TFormSettings *settings = TFormSettings::instance();
    if (!settings)
        return;
    if (settings->isMinimized()) {
        settings->showNormal();
        if (settings->isVisible()) {
            SaveCurrentWork();
            return;
        }
    }
    settings->setVisible(!settings->isVisible());
    if (settings->isVisible())
        SaveCurrentWork();
    miShowSettingsForm->setChecked(settings->isVisible());
}

void TfMain::miClearClick()
{
    stMorseCode->clear();
    stMorseSymbol->clear();
    mText->clear();
}

void TfMain::miExitClick()
{
    close();
}
