#include "localization/app/CaptionWalk.h"

#include "main/TfMain.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Where a caption that nothing displays is kept.
const char *const CaptionProperty = "keywrenCaption";

QList<CaptionTarget> mainWindowTargets(TfMain *w)
{
    using T = CaptionTarget;
    return {
        {w, T::WindowTitle},
        {w->Panel1, T::StoredCaption},
        {w->lKeyPos, T::LabelText},
        {w->leHoldLabel, T::LabelText},
        {w->stMorseCode, T::LabelText},
        {w->stMorseSymbol, T::LabelText},
        {w->lML, T::LabelText},
        {w->lText, T::LabelText},
        {w->Panel2, T::StoredCaption},
        {w->menuBar(), T::StoredCaption},
        {w->miMainMenu, T::MenuTitle},
        {w->miAbout, T::ActionText},
        {w->miCheckUpdate, T::ActionText},
        {w->miBreak, T::StoredCaption, QStringLiteral("-")},
        {w->miStart, T::ActionText},
        {w->miExtra, T::MenuTitle},
        {w->miPlayTextAsMorse, T::ActionText},
        {w->miPlayMorseAsMorse, T::ActionText},
        {w->miConvertTextToMorse, T::ActionText},
        {w->miConvertMorseToText, T::ActionText},
        {w->miBreak2, T::StoredCaption, QStringLiteral("-")},
        {w->miSettings, T::MenuTitle},
        {w->miShowSettingsForm, T::ActionText},
        {w->miSetCurrentProfile, T::ActionText},
        {w->miLoadProfile, T::ActionText},
        {w->miSaveProfile, T::ActionText},
        {w->miLoadSettingsOnly, T::ActionText},
        {w->miResetSettingsOnly, T::ActionText},
        {w->miResetProfile, T::ActionText},
        {w->miLocalization, T::MenuTitle},
        {w->miSetLanguageFile, T::ActionText},
        {w->miSetEnglish, T::ActionText},
        {w->miSetFrench, T::ActionText},
        {w->miSetRussian, T::ActionText},
        {w->miDumpCurrentLanguage, T::ActionText},
        {w->miClear, T::ActionText},
        {w->miBreak1, T::StoredCaption, QStringLiteral("-")},
        {w->miExit, T::ActionText},
    };
}

QList<CaptionTarget> settingsWindowTargets(TFormSettings *w)
{
    using T = CaptionTarget;
    return {
        {w, T::WindowTitle},
        {w->Panel1, T::StoredCaption, QStringLiteral("Panel1")},
        {w->gbDefaultLabels, T::GroupBoxTitle},
        {w->gbDefaultSettings, T::GroupBoxTitle},
        {w->menuBar(), T::StoredCaption},
        {w->miAction, T::MenuTitle},
        {w->miSetCurrentProfile, T::ActionText},
        {w->miLoadProfile, T::ActionText},
        {w->miSaveProfile, T::ActionText},
        {w->miLoadSettingsOnly, T::ActionText},
        {w->miResetSettingsOnly, T::ActionText},
        {w->miResetProfile, T::ActionText},
        {w->miBreak1, T::StoredCaption, QStringLiteral("-")},
        {w->miChangeFont, T::ActionText},
        {w->miAbout, T::ActionText},
        {w->miClose, T::ActionText},
    };
}

} // namespace

QString CaptionTarget::caption() const
{
    QObject *o = m_object.data();
    if (!o)
        return {};
    switch (m_kind) {
    case WindowTitle:
        return static_cast<QWidget *>(o)->windowTitle();
    case LabelText:
        return static_cast<QLabel *>(o)->text();
    case GroupBoxTitle:
        return static_cast<QGroupBox *>(o)->title();
    case ActionText:
        return static_cast<QAction *>(o)->text();
    case MenuTitle:
        return static_cast<QMenu *>(o)->title();
    case StoredCaption: {
        const QVariant stored = o->property(CaptionProperty);
        return stored.isValid() ? stored.toString() : m_designCaption;
    }
    }
    return {};
}

void CaptionTarget::setCaption(const QString &caption) const
{
    QObject *o = m_object.data();
    if (!o)
        return;
    switch (m_kind) {
    case WindowTitle:
        static_cast<QWidget *>(o)->setWindowTitle(caption);
        break;
    case LabelText:
        static_cast<QLabel *>(o)->setText(caption);
        break;
    case GroupBoxTitle:
        static_cast<QGroupBox *>(o)->setTitle(caption);
        break;
    case ActionText:
        static_cast<QAction *>(o)->setText(caption);
        break;
    case MenuTitle:
        static_cast<QMenu *>(o)->setTitle(caption);
        break;
    case StoredCaption:
        o->setProperty(CaptionProperty, caption);
        break;
    }
}

QList<CaptionTarget> CaptionTargets(QWidget *window)
{
    if (!window)
        return {};
    if (auto *main = qobject_cast<TfMain *>(window))
        return mainWindowTargets(main);
    if (auto *settings = qobject_cast<TFormSettings *>(window))
        return settingsWindowTargets(settings);
    return {{window, CaptionTarget::WindowTitle}};
}

int ApplyCaptions(QWidget *window, const QStringList &captions)
{
    const QList<CaptionTarget> targets = CaptionTargets(window);
    int set = 0;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (i > 0)
            QCoreApplication::processEvents();
        if (set == captions.size())
            break;
        targets[i].setCaption(captions[set]);
        ++set;
    }
    return set;
}

void CollectCaptions(QWidget *window, QStringList &list)
{
    const QList<CaptionTarget> targets = CaptionTargets(window);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (i > 0)
            QCoreApplication::processEvents();
        list << targets[i].caption();
    }
}
