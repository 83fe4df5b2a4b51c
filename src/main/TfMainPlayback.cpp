// Playing the memo as Morse tones.
#include "main/TfMain.h"

#include "localization/UIStrings.h"
#include "morse/app/KeyingSession.h"
#include "platform/app/BusyCursor.h"
#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"
#include "settings/app/ProfileStores.h"
#include "sound/PlaybackSchedule.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QStatusBar>

void TfMain::miPlayTextAsMorseClick()
{
    PlayMemo(false);
}

void TfMain::miPlayMorseAsMorseClick()
{
    PlayMemo(true);
}

void TfMain::PlayMemo(bool isMorse)
{
    // The wait loop processes events, so a play command can arrive while one plays: it is
    // ignored rather than nested, which would leave the first thread playing beyond Esc.
    if (m_session.PlayThread())
        return;
    BusyCursor busy;
    m_stores.SaveSettingsWindowStore();
    m_menu.miStart->setEnabled(false);
    // Undone on every way out, exceptions included.
    struct EnableStart
    {
        QAction *start;
        ~EnableStart() { start->setEnabled(true); }
    } enableStart{m_menu.miStart};
    m_ui.sb->showMessage(GetUIString(isMorse ? uiPlayingMorse : uiPlayingText));
    const MorseTimings t = ReadMorseTimings(m_params);
    m_session.StartPlayback(m_ui.mText->toPlainText().toUtf8(), isMorse, t.DotTime, t.DashTime,
                            t.RejectTime, t.CharGapTime, t.WordGapTime);
    m_ui.sb->showMessage(GetUIString(uiOperationComplete));
}
