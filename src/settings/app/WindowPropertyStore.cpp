/*
 * Carries a window's position and size from one run to the next through a profile file. The
 * constructor hooks the store into the window's events, and the first show event leads to Restore,
 * which reads the file and then moves and resizes the window. Save goes the other way, and
 * SaveAtProgramEnd wraps it so that a KeywrenError ends as a warning. Both directions build their
 * keys from the window's object name as it was at construction, so the name has to be set before
 * the store is created.
 */
#include "settings/app/WindowPropertyStore.h"

#include "platform/KeywrenError.h"
#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/ProfilePaths.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

// A window named "Main" gets the section "TApplication.Main" and, for Left, the key "Main_Left".
// The window is dereferenced here, so it must not be null.
WindowPropertyStore::WindowPropertyStore(QWidget *window, const QStringList &properties)
    : QObject(window), m_window(window),
      m_section(QStringLiteral("TApplication.") + window->objectName()),
      m_prefix(window->objectName() + u'_'), m_properties(properties)
{
    // of() finds the store by this name; the two literals have to stay the same.
    setObjectName(QStringLiteral("ips"));
    window->installEventFilter(this);
}

QString WindowPropertyStore::boundPath() const
{
    return fileName.isEmpty() ? DefaultProfilePath() : fileName;
}

WindowPropertyStore *WindowPropertyStore::of(QWidget *window)
{
    // Only direct children are searched, so the store of a nested widget is not taken for this
    // window's.
    return window ? window->findChild<WindowPropertyStore *>(QStringLiteral("ips"),
                                                             Qt::FindDirectChildrenOnly)
                  : nullptr;
}

std::optional<QString> WindowPropertyStore::ReadString(const QString &key) const
{
    return IniFile::load(boundPath()).value(m_section, key);
}

void WindowPropertyStore::Restore()
{
    if (m_properties.isEmpty())
        return;
    const IniFile ini = IniFile::load(boundPath());
    // Starting from the current geometry keeps every property that has no usable value. The move
    // calls leave the size alone and the width and height calls leave the top left corner alone,
    // so the order of the properties does not matter.
    QRect geometry(m_window->pos(), m_window->size());
    for (const QString &property : m_properties) {
        const std::optional<QString> text = ini.value(m_section, m_prefix + property);
        const std::optional<qint32> number = text ? ParseIntegerText(*text) : std::nullopt;
        if (!number)
            continue;
        if (property == u"Left")
            geometry.moveLeft(*number);
        else if (property == u"Top")
            geometry.moveTop(*number);
        else if (property == u"Width")
            geometry.setWidth(*number);
        else if (property == u"Height")
            geometry.setHeight(*number);
    }
    // Position and size as the window's own frame position and client size, so a value
    // written by Save restores the same window.
    m_window->move(geometry.topLeft());
    m_window->resize(geometry.size());
}

void WindowPropertyStore::Save()
{
    if (m_properties.isEmpty() && !onSavingProperties)
        return;
    const QString path = boundPath();
    IniFile ini = IniFile::load(path);
    // Taken before the hook runs, so the hook's changes count in the comparison below; when every
    // value is unchanged, the file is not touched.
    const QString before = ini.toText();
    if (onSavingProperties)
        onSavingProperties(*this, ini);
    for (const QString &property : m_properties) {
        int value = 0;
        if (property == u"Left")
            value = m_window->x();
        else if (property == u"Top")
            value = m_window->y();
        else if (property == u"Width")
            value = m_window->width();
        else if (property == u"Height")
            value = m_window->height();
        else
            continue;
        ini.setValue(m_section, m_prefix + property, QString::number(value));
    }
    if (ini.toText() != before)
        ini.save(path);
}

bool WindowPropertyStore::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is mapped: the restored geometry is the one the
    // window appears with.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        // Set before Restore, so a failed attempt is not repeated, and hiding and showing the
        // window later does not undo a move by the user.
        m_shown = true;
        try {
            Restore();
        } catch (const KeywrenError &error) {
            qWarning("%s", qUtf8Printable(error.message()));
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPropertyStore::SaveAtProgramEnd()
{
    try {
        Save();
    } catch (const KeywrenError &error) {
        qWarning("%s", qUtf8Printable(error.message()));
    }
}
