#pragma once

#include "morse/KeyingState.h"

#include <QString>

// The keying as its owner last published it, for other threads (the window, tests): a copy,
// taken whole under the owner's lock.
struct KeyingSnapshot
{
    KeyingState state;
    QString collectedCode;
    quint64 seen = 0; // the last key event taken in
};
