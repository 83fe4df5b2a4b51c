#pragma once

#include "listen/MorseListener.h"
#include "listen/Waterfall.h"

#include <QByteArray>
#include <memory>
#include <vector>

class TMorseCodesArray;

// Decodes sound that comes as it is made, from a source that may open again at another rate:
// a MorseListener at the live pace for each opening and each pitch picked, the text of one
// that ends closed by a space (what comes next is a word of its own), and, when asked for, the
// waterfall rows of what is heard. Used on one thread at a time.
class LiveDecoder
{
public:
    // `waterfallColumns` 0: no waterfall.
    LiveDecoder(const TMorseCodesArray &dictionary, QByteArray unknownSymbol,
                MorseListener::Decisions decisions, int waterfallColumns = 0);

    // A sound at `rate` begins: what was heard before is decided and returned.
    QByteArray open(double rate);
    // Listens at `hz` from now on (0: the strongest keyed signal): what was heard of the last
    // signal is decided and returned. Before open(), only sets the pitch.
    QByteArray pickPitch(double hz);
    // Hears samples; returns the text decided.
    QByteArray hear(const float *samples, qsizetype count);
    // Ends the sound: what is left is decided and returned.
    QByteArray finish();
    // The same, closed by a space when there was text: what comes next is a word of its own.
    QByteArray close();

    // The waterfall rows the last hear() completed (oldest first).
    const std::vector<std::vector<float>> &waterfallRows() const { return m_rows; }
    // What the listener of the signal listened to hears (empty before open()).
    ListenStatus status() const { return m_listener ? m_listener->status() : ListenStatus{}; }
    double averageWpm() const { return m_listener ? m_listener->averageWpm() : 0; }

private:
    const TMorseCodesArray &m_dictionary;
    QByteArray m_unknown;
    MorseListener::Decisions m_decisions;
    int m_columns;
    double m_rate = 0;
    double m_pitch = 0;
    std::unique_ptr<MorseListener> m_listener;
    std::unique_ptr<Waterfall> m_waterfall;
    std::vector<std::vector<float>> m_rows;
};
