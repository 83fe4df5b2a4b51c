#pragma once

#include <QCursor>
#include <QGuiApplication>

// The busy cursor while work blocks the GUI thread, restored on every way out of the scope.
// GUI thread only.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
