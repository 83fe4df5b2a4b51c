#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class IniFile;
class QWidget;

// A window's property store ("ips"): bound to a profile file (an empty name means the default
// profile), it restores the window's stored properties from that file and saves them to it,
// in the window's section "TApplication.<window name>" with keys "<window name>_<property>".
// It restores by itself when its window is first shown; the profile stores save it at program
// end. Lives on the GUI thread, as a child of its window.
class WindowPropertyStore : public QObject
{
    Q_OBJECT
public:
    // properties: a subset of Height, Left, Top and Width (the window's SessionProperties).
    WindowPropertyStore(QWidget *window, const QStringList &properties);

    QWidget *window() const { return m_window; }
    QString section() const { return m_section; }
    QStringList properties() const { return m_properties; }

    // The bound file name; empty means the default profile.
    QString fileName;
    // The file that Restore and Save use.
    QString boundPath() const;

    // Reads each stored property from the bound file; a missing or unparsable key leaves the
    // property unchanged.
    void Restore();
    // Calls the saving hook, then writes each stored property; the file is written only when
    // something was put into it.
    void Save();
    // Save at program end: the close handler has just written the same file and reported any
    // failure, so a failure here is only noted on standard error.
    void SaveAtProgramEnd();
    // The hook called by Save before the properties are written, with the file being built.
    std::function<void(WindowPropertyStore &, IniFile &)> onSavingProperties;

    // A key of the window's section in the bound file, as the reading rule gives it.
    std::optional<QString> ReadString(const QString &key) const;

    // The store of a window, or null.
    static WindowPropertyStore *of(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QString m_section;
    QString m_prefix;
    QStringList m_properties;
    bool m_shown = false;
};
