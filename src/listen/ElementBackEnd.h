#pragma once

#include "listen/ListenBackEnd.h"
#include "listen/ListenFrontEnd.h"
#include "listen/MarkSlicer.h"
#include "listen/MarkSpaceClassifier.h"

#include <vector>

// Decides each element by itself, as classic decoders do: marks cut from the baseband by the
// matched filter and a threshold (MarkSlicer), then read by their lengths (MarkSpaceClassifier),
// which also follows the sender's unit. Faster than deciding whole characters, and worse in
// noise. A mark far too long for an element is a carrier, and counts as silence.
class ElementBackEnd : public ListenBackEnd
{
public:
    ElementBackEnd(ListenFrontEnd &front, const TMorseCodesArray &dictionary,
                   QByteArray unknownSymbol);

    void decode(bool last) override;
    QByteArray takeText() override;
    BackEndStatus status() const override;

private:
    void startDecoding();
    static bool isCarrier(const KeyingRun &run, double unit);

    ListenFrontEnd &m_front;
    const TMorseCodesArray &m_dictionary;
    QByteArray m_unknown;
    bool m_timingFound = false;
    double m_unit = 0; // in baseband samples
    MarkSlicer m_slicer;
    MarkSpaceClassifier m_classifier;
    std::vector<KeyingRun> m_runs;
    double m_carrierLength = 0; // in baseband samples
    QByteArray m_text;
    SpeedAverage m_speed;
};
