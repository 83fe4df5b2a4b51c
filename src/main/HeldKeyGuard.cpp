/*
 * Keeps keys that are already down when a box opens from answering it. GuardAgainstHeldKeys copies
 * the shared key list into an application-wide event filter, which swallows those keys' events to
 * the box and strikes each key off at its real release. The guard must be set before the box runs,
 * and later changes to the shared list do not reach it.
 */
#include "main/HeldKeyGuard.h"

#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

QList<int> g_heldKeys;

class HeldKeyFilter : public QObject
{
public:
    HeldKeyFilter(QWidget *box, const QList<int> &keys) : QObject(box), m_box(box), m_keys(keys)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        if (!inBox(watched))
            return false;
        const auto *e = static_cast<QKeyEvent *>(event);
        const int key = VirtualKeyFromKeyEvent(e->key(), e->nativeVirtualKey(), e->modifiers());
        if (!m_keys.contains(key))
            return false;
        // Auto-repeat may send releases while the key is still down; those are swallowed without
        // ending the guard.
        if (type == QEvent::KeyRelease && !e->isAutoRepeat())
            m_keys.removeAll(key); // released for good: from now on the key answers the box
        // An accepted override keeps the key from triggering a shortcut as well.
        event->accept();
        return true;
    }

private:
    bool inBox(QObject *watched) const
    {
        // Key events reach the native window before a widget, so both are matched.
        if (watched == m_box->windowHandle())
            return true;
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && (widget == m_box || m_box->isAncestorOf(widget));
    }

    QWidget *m_box;
    QList<int> m_keys;
};

} // namespace

void SetHeldKeys(const QList<int> &keys)
{
    g_heldKeys = keys;
}

void GuardAgainstHeldKeys(QWidget *box)
{
    if (box && !g_heldKeys.isEmpty())
        new HeldKeyFilter(box, g_heldKeys);
}
