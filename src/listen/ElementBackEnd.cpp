/*
 * Turns baseband into text, with the sender's unit fed back on the way. decode() waits until
 * enough history is held and lets startDecoding() estimate the unit from it; after that it slices
 * the history into runs and passes them to the classifier. The classifier's estimates update
 * m_unit, which sets the slicer's filter length and the limit for carriers. Text gathers in m_text
 * until takeText() collects it, and decode(true) closes the last run and character.
 */
#include "listen/ElementBackEnd.h"

#include "listen/ListenTuning.h"
#include "morse/TimingModel.h"

#include <algorithm>
#include <cmath>

ElementBackEnd::ElementBackEnd(ListenFrontEnd &front, const TMorseCodesArray &dictionary,
                               QByteArray unknownSymbol)
    : m_front(front), m_dictionary(dictionary), m_unknown(unknownSymbol),
      m_classifier(dictionary, unknownSymbol)
{
}

void ElementBackEnd::decode(bool last)
{
    ListenFrontEnd &front = m_front;
    const BasebandHistory &history = front.history();
    // At the end of the stream the window need not be full: any sample held starts the decoding,
    // so a short transmission is read too.
    if (!m_timingFound && (history.end() - history.begin() >=
                               qint64(ListenTuning::TimingWindowSeconds * front.basebandRate()) ||
                           (last && history.end() > history.begin())))
        startDecoding();
    if (!m_timingFound)
        return;
    // Comes before slicing, which takes its amplitude and noise from these levels.
    front.trackLevels(int(std::lround(m_unit)));

    m_runs.clear();
    m_slicer.process(history, front.levels().amplitude(), front.levels().noise(), m_runs);
    if (last)
        m_slicer.finish(m_runs);
    for (const KeyingRun &run : m_runs) {
        if (isCarrier(run, m_unit))
            m_carrierLength += run.length();
        if (!run.mark || isCarrier(run, m_unit)) {
            m_classifier.space(run.length());
            continue;
        }
        m_classifier.mark(run.length());
        if (const std::optional<TimingEstimate> e = m_classifier.estimate()) {
            // This call's runs are already cut, so the new filter length acts from the next call
            // on, while isCarrier() uses the new unit from the next run.
            m_unit = std::clamp(e->unit, double(front.shortestUnit()), double(front.longestUnit()));
            m_slicer.setFilterLength(int(std::lround(m_unit)));
        }
        // Reached for element marks only, so spaces and carriers do not enter the average speed.
        m_speed.add(m_unit, front.basebandRate());
    }
    if (last)
        m_classifier.finish();
    m_text += m_classifier.takeText();
    front.forget(
        double(history.end() - qint64(ListenTuning::ElementHistorySeconds * front.basebandRate())));
}

void ElementBackEnd::startDecoding()
{
    ListenFrontEnd &front = m_front;
    const double rate = front.basebandRate();
    // The unit the marks cut with the planned filter show; then cut again with it.
    const BasebandHistory &history = front.history();
    m_unit = PlanFilterLength(history, history.begin(), history.end(), front.shortestUnit(),
                              front.longestUnit());
    // Without a usable planned length, a default unit gives the slicer a filter to begin with.
    if (m_unit <= 0)
        m_unit = ListenTuning::StartUnitSeconds * rate;
    // The first pass cuts with the planned length, the second with the unit the first one found,
    // so its run lengths come from a better matched filter. Each pass has its own classifier,
    // which keeps the text of these trials out of m_classifier.
    for (int pass = 0; pass < 2; ++pass) {
        MarkSpaceClassifier classifier(m_dictionary, m_unknown);
        // The unit is not known yet: only a mark too long for the slowest sender's elements
        // is surely a carrier.
        for (const KeyingRun &run : SliceStretch(history, rate, int(std::lround(m_unit))))
            run.mark && !isCarrier(run, front.longestUnit()) ? classifier.mark(run.length())
                                                             : classifier.space(run.length());
        classifier.finish();
        if (const std::optional<TimingEstimate> e = classifier.estimate())
            m_unit = std::clamp(e->unit, double(front.shortestUnit()), double(front.longestUnit()));
    }
    // Slicing begins again at the oldest sample held, so the stretch that served to find the unit
    // is decoded as well.
    m_slicer = MarkSlicer(history.begin());
    m_slicer.setFilterLength(int(std::lround(m_unit)));
    front.restartLevels();
    m_timingFound = true;
}

bool ElementBackEnd::isCarrier(const KeyingRun &run, double unit)
{
    return run.mark && run.length() >= ListenTuning::CarrierUnits * unit;
}

QByteArray ElementBackEnd::takeText()
{
    return std::exchange(m_text, {});
}

BackEndStatus ElementBackEnd::status() const
{
    BackEndStatus s;
    s.timingFound = m_timingFound;
    s.unit = m_unit;
    s.averageWpm = m_speed.wpm();
    s.characters = m_classifier.characters();
    s.carrierSeconds = m_carrierLength / m_front.basebandRate();
    return s;
}
