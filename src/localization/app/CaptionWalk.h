#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// One element of a window whose caption a language list sets: a window title, a label, a
// group box, a menu entry. Panels, separators and a menu bar's invisible root entry show no
// caption here, yet each keeps one (in a property) so that a language list written out and
// read back gives every line its place. GUI thread only.
class CaptionTarget
{
public:
    enum Kind
    {
        WindowTitle,
        LabelText,
        GroupBoxTitle,
        ActionText,
        MenuTitle,
        StoredCaption
    };

    CaptionTarget(QObject *object, Kind kind, const QString &designCaption = {})
        : m_object(object), m_kind(kind), m_designCaption(designCaption)
    {
    }

    // Null once the element has gone (the walk lets events run between elements).
    bool isValid() const { return !m_object.isNull(); }
    QString caption() const;
    void setCaption(const QString &caption) const;

private:
    QPointer<QObject> m_object;
    Kind m_kind;
    QString m_designCaption; // the caption of a StoredCaption target until one is set
};

// A window whose captions a language list sets: it offers its caption targets in walk order
// (the window first, then its elements in design order: a labeled edit's label right after the
// edit's place, a menu bar's root entry before the menu's entries). GUI thread only.
class CaptionedWindow
{
public:
    virtual ~CaptionedWindow() = default;
    virtual QList<CaptionTarget> captionTargets() = 0;
    // A language has been applied (captions, labels and texts): what the window shows from
    // its own state (a caption that says whether the telegraph runs, rows hidden for want of
    // a label) is set again.
    virtual void languageApplied() {}
};

// The caption targets of a window: those it offers, or only its title.
QList<CaptionTarget> CaptionTargets(QWidget *window);

// Sets the captions of the window's targets from `captions`, in walk order, until either runs
// out; returns how many were set. Pending events are processed before each element after the
// window.
int ApplyCaptions(QWidget *window, const QStringList &captions);
// Appends the current caption of each of the window's targets to `list`, in walk order,
// processing pending events before each element after the window.
void CollectCaptions(QWidget *window, QStringList &list);
