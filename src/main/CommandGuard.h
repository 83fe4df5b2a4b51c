#pragma once

#include "platform/KeywrenError.h"

#include <QString>
#include <functional>

class QWidget;

// Runs a command handler so that no exception crosses the event loop: a failure is shown in a
// critical message box with the error's text. Returns false when the command failed.
bool RunGuarded(QWidget *parent, const std::function<void()> &command);
// Shows the error report for one failure (the same box RunGuarded shows).
void ShowErrorReport(QWidget *parent, const QString &message);
