#pragma once

#include <QStringList>

// Numbers of the interface texts asked for by number.
enum UIStringId : int
{
    uiStart = 1,
    uiStop = 2,
    uiPlayingText = 3,
    uiOperationComplete = 4,
    uiChooseKeyCode = 5,
    uiPressToChoose = 6,
    uiOk = 7,
    uiCancel = 8,
    uiWaitingForButton = 9,
    uiUpdateInfo = 10,
    uiVersionFormat = 11,
    uiConnectionError = 12,
    uiLatestVersion = 13,
    uiPlayingMorse = 14,
    uiOn = 15,
    uiOff = 16,
};

// The interface-text table ("mLStrings"): line n (from 1) holds text n. It starts with the
// initial texts and is replaced whole by section 1 of every language applied.
// GUI thread only.
class UIStrings
{
public:
    static QStringList InitialTexts();

    UIStrings() : m_lines(InitialTexts()) {}

    QString text(int n) const { return n >= 1 && n <= m_lines.size() ? m_lines[n - 1] : QString(); }
    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }

    static UIStrings &instance();

private:
    QStringList m_lines;
};

// Text n of the process-wide table, or an empty text when the table has fewer than n lines.
QString GetUIString(int n);
