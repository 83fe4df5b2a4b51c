#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

// A change of the keying, stamped with the time it happened and posted to the decoder
// thread's mailbox (DecoderLoop::post), which numbers events in the order they arrive.
struct KeyingEvent
{
    enum Kind
    {
        Press,           // the key, or a keyer's element, went down
        Release,         // ... and up again
        SetCollectedCode // the code box was emptied or rewritten: `code` is the code now
    };
    // An `at` the mailbox replaces by its clock's reading when the event arrives.
    static constexpr qint64 Now = std::numeric_limits<qint64>::min();

    Kind kind = Press;
    qint64 at = Now; // monotonic ns
    // An element of the iambic keyer (the decoder shows it), not the straight key (the window
    // shows that itself at once). A keyer's release names the element it sent.
    bool keyer = false;
    QChar element;
    QString code;
    quint64 number = 0; // given by the mailbox, from 1
};
