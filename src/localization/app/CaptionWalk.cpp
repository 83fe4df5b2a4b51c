/*
 * Reads and writes a window's captions as a flat list of lines, matched to its elements by
 * position alone. Both walks fetch the targets once and then visit them in order, letting events
 * run in between, so an element may be destroyed before its turn. Its target then reads as an
 * empty text and ignores a write.
 */
#include "localization/app/CaptionWalk.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Where a caption that nothing displays is kept.
const char *const CaptionProperty = "keywrenCaption";

} // namespace

QString CaptionTarget::caption() const
{
    QObject *o = m_object.data();
    if (!o)
        return {};
    // The kind alone picks the cast, unchecked, so a target must be made with the kind that fits
    // its object's class.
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
        // A property never set gives an invalid variant and so the design caption, such as "-" for
        // a menu break; a caption set to empty stays empty.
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
    if (auto *captioned = dynamic_cast<CaptionedWindow *>(window))
        return captioned->captionTargets();
    return {{window, CaptionTarget::WindowTitle}};
}

int ApplyCaptions(QWidget *window, const QStringList &captions)
{
    const QList<CaptionTarget> targets = CaptionTargets(window);
    int set = 0;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (i > 0)
            QCoreApplication::processEvents();
        // With 3 captions for 5 targets, the last two elements keep what they show and 3 is
        // returned.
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
        // An element that has gone still adds an empty line, so the later captions keep their
        // places.
        list << targets[i].caption();
    }
}
