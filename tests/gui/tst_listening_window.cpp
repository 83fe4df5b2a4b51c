// The listening window on a sound source of the test's own (keyed tones, delivered on a thread
// of their own as a sound server's would be): the decoded text, the waterfall, the figures;
// the source and the pitch from the settings; a signal picked on the waterfall; saving the
// text; a build without live sound.
#include "FileDialogAnswer.h"

#include "listen/ListenTexts.h"
#include "listen/app/ListeningWindow.h"
#include "listen/app/LiveListening.h"
#include "listen/app/WaterfallView.h"
#include "morse/MorseDictionary.h"
#include "morse/TimingModel.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"
#include "sound/PlaybackSchedule.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

constexpr int Rate = 8000;

TMorseCodesArray dictionary()
{
    TMorseCodesArray codes;
    LoadDictionaryFile(codes, QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
    return codes;
}

// `text` keyed at 20 WPM as a tone of `pitch` Hz and amplitude `amplitude`, added to `out`
// from its start (which grows as needed).
void addKeyed(std::vector<float> &out, const QByteArray &text, double pitch, double amplitude,
              const TMorseCodesArray &codes)
{
    const qint64 unit = qRound64(UnitMs(20));
    const MorseTimings times{unit, 3 * unit, unit, 2 * unit, 4 * unit};
    size_t at = Rate / 2;
    for (const PlaybackSegment &segment : BuildPlaybackSchedule(text, false, times, codes)) {
        const size_t n = size_t(segment.ms * Rate / 1000);
        if (out.size() < at + n)
            out.resize(at + n, 0.0f);
        if (segment.kind != PlaybackSegment::Silence)
            for (size_t i = 0; i < n; ++i)
                out[at + i] += float(
                    amplitude * std::sin(2 * std::numbers::pi * pitch * double(at + i) / Rate));
        at += n;
    }
}

// Delivers its sound in 20 ms blocks on a thread of its own, then silence until stopped; the
// sound after `holdAt` samples waits until released.
class KeyedSource : public SoundSource
{
public:
    KeyedSource(std::vector<float> sound, size_t holdAt, std::atomic<bool> &released)
        : m_sound(std::move(sound)), m_holdAt(holdAt), m_released(released)
    {
    }
    ~KeyedSource() override { stop(); }

    bool start(const Handlers &handlers, QString &) override
    {
        m_thread = std::thread([this, handlers] {
            handlers.opened(Rate);
            const std::vector<float> silence(Rate / 50, 0.0f);
            for (size_t at = 0; !m_stop; at += silence.size()) {
                while (at >= m_holdAt && !m_released && !m_stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const float *block =
                    at + silence.size() <= m_sound.size() ? m_sound.data() + at : silence.data();
                handlers.sound(block, qsizetype(silence.size()));
                // Faster than real time, but not all at once: the window sees it come; the
                // silence after the sound comes slower, so waiting costs little.
                if (at >= m_sound.size() || at % (Rate / 2) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return true;
    }
    void stop() override
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::vector<float> m_sound;
    size_t m_holdAt;
    std::atomic<bool> &m_released;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

template <typename W> W *child(QWidget &window, const char *name)
{
    W *w = window.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

} // namespace

class TestListeningWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void listensAndShowsWhatItHears();
    void sourceAndPitchFromTheSettings();
    void pickedSignalIsListenedTo();
    void savedTextIsTheDecodedText();
    void longTextIsBrokenIntoLinesAtWordSpaces();
    void withoutLiveSoundItSaysSo();

private:
    // The window on a source of `sound`; the sources asked for are recorded.
    std::unique_ptr<ListeningWindow> makeWindow(std::vector<float> sound, size_t holdAt = SIZE_MAX);

    TMorseCodesArray m_codes;
    ParamTable m_params;
    QStringList m_asked;
    std::atomic<bool> m_released{false};
    std::unique_ptr<LiveListening> m_listening;
};

void TestListeningWindow::init()
{
    m_codes = dictionary();
    m_params.Refill(ParamTable::DefaultValues());
    m_asked.clear();
    m_released = false;
}

std::unique_ptr<ListeningWindow> TestListeningWindow::makeWindow(std::vector<float> sound,
                                                                 size_t holdAt)
{
    m_listening = std::make_unique<LiveListening>(
        m_codes, [this, sound, holdAt](const QString &name) -> std::unique_ptr<SoundSource> {
            m_asked << name;
            return std::make_unique<KeyedSource>(sound, holdAt, m_released);
        });
    return std::make_unique<ListeningWindow>(*m_listening, m_params);
}

void TestListeningWindow::listensAndShowsWhatItHears()
{
    std::vector<float> sound;
    addKeyed(sound, "CQ CQ DE KEYWREN K", 700, 0.3, m_codes);
    const std::unique_ptr<ListeningWindow> window = makeWindow(sound);
    window->open();
    auto *startStop = child<QPushButton>(*window, "startStop");
    QCOMPARE(startStop->text(), QStringLiteral("Start listening"));
    QTest::mouseClick(startStop, Qt::LeftButton);
    QCOMPARE(m_asked, QStringList{QString()});
    QCOMPARE(child<QLabel>(*window, "notice")->text(),
             QStringLiteral("Listening to the default input."));
    QCOMPARE(startStop->text(), QStringLiteral("Stop listening"));

    QTRY_COMPARE_WITH_TIMEOUT(window->decodedText().trimmed(), QStringLiteral("CQ CQ DE KEYWREN K"),
                              20000);
    QCOMPARE(child<QLabel>(*window, "pitch")->text(), QStringLiteral("Pitch: 700 Hz"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Speed: (19\\.[5-9]|20\\.[0-5]) WPM$"))
                 .match(child<QLabel>(*window, "speed")->text())
                 .hasMatch(),
             qPrintable(child<QLabel>(*window, "speed")->text()));
    QVERIFY(child<QLabel>(*window, "snr")->text().startsWith(QStringLiteral("Signal to noise: ")));
    auto *waterfall = child<WaterfallView>(*window, "waterfall");
    QVERIFY(waterfall->rowsDrawn() > 100);
    QVERIFY(std::abs(waterfall->pitch() - 700) < 3);

    QTest::mouseClick(startStop, Qt::LeftButton);
    QCOMPARE(child<QLabel>(*window, "notice")->text(), QStringLiteral("Stopped."));
    QCOMPARE(startStop->text(), QStringLiteral("Start listening"));
    QVERIFY(!m_listening->running());
    // Stopped, the source is gone: closing and making again is safe.
    window->close();
}

void TestListeningWindow::sourceAndPitchFromTheSettings()
{
    // Two stations: the louder at 600 Hz, the one asked for at 1000 Hz.
    std::vector<float> sound;
    addKeyed(sound, "TEST TEST TEST", 600, 0.4, m_codes);
    addKeyed(sound, "PARIS PARIS", 1000, 0.2, m_codes);
    m_params.SetParam(prmListenSource, QStringLiteral("kw.monitor"));
    m_params.SetParam(prmListenPitch, QStringLiteral("1000"));
    const std::unique_ptr<ListeningWindow> window = makeWindow(sound);
    window->startListening();
    QCOMPARE(m_asked, QStringList{QStringLiteral("kw.monitor")});
    QCOMPARE(child<QLabel>(*window, "notice")->text(), QStringLiteral("Listening to kw.monitor."));
    QTRY_COMPARE_WITH_TIMEOUT(window->decodedText().trimmed(), QStringLiteral("PARIS PARIS"),
                              20000);
    window->stopListening();
}

void TestListeningWindow::pickedSignalIsListenedTo()
{
    // The strongest signal first; then, held until the click, the other one alone.
    std::vector<float> sound;
    addKeyed(sound, "TEST TEST TEST", 600, 0.4, m_codes);
    const size_t holdAt = sound.size() + 5 * Rate;
    std::vector<float> second;
    addKeyed(second, "PARIS PARIS", 1000, 0.2, m_codes);
    sound.resize(holdAt, 0.0f);
    sound.insert(sound.end(), second.begin(), second.end());
    const std::unique_ptr<ListeningWindow> window = makeWindow(sound, holdAt);
    window->resize(600, 400);
    window->open();
    window->startListening();
    QTRY_COMPARE_WITH_TIMEOUT(window->decodedText().trimmed(), QStringLiteral("TEST TEST TEST"),
                              20000);
    auto *waterfall = child<WaterfallView>(*window, "waterfall");
    // The column of 1000 Hz in a view of 200-1500 Hz.
    const int x = int(std::lround((1000.0 - 200) / 1300 * waterfall->width()));
    QVERIFY(std::abs(waterfall->frequencyAt(x) - 1000) < 1300.0 / waterfall->width() + 0.5);
    QTest::mouseClick(waterfall, Qt::LeftButton, {}, QPoint(x, waterfall->height() / 2));
    m_released = true;
    QTRY_VERIFY2_WITH_TIMEOUT(window->decodedText().contains(QStringLiteral("PARIS PARIS")),
                              qPrintable(window->decodedText()), 20000);
    QVERIFY2(window->decodedText().startsWith(QStringLiteral("TEST TEST TEST ")),
             qPrintable(window->decodedText()));
    QTRY_VERIFY(std::abs(waterfall->pitch() - 1000) < 10);
    window->stopListening();
}

void TestListeningWindow::savedTextIsTheDecodedText()
{
    std::vector<float> sound;
    addKeyed(sound, "SOS SOS", 800, 0.3, m_codes);
    const std::unique_ptr<ListeningWindow> window = makeWindow(sound);
    window->startListening();
    QTRY_COMPARE_WITH_TIMEOUT(window->decodedText().trimmed(), QStringLiteral("SOS SOS"), 20000);
    window->stopListening();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heard.txt"));
    answerFileDialog(path);
    QTest::mouseClick(child<QPushButton>(*window, "save"), Qt::LeftButton);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), window->decodedText());
}

void TestListeningWindow::longTextIsBrokenIntoLinesAtWordSpaces()
{
    // An hour's text as one paragraph would be laid out again for every character.
    const std::unique_ptr<ListeningWindow> window = makeWindow({});
    QString sent;
    for (int i = 0; i < 200; ++i)
        sent += QStringLiteral("CQ DE OH7DSG%1 ").arg(i);
    // As the decoder gives it: a character or a few at a time.
    for (qsizetype at = 0; at < sent.size(); at += 3)
        emit m_listening->textDecoded(sent.mid(at, 3));
    const QString shown = window->decodedText();
    QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), sent);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 40, qPrintable(QString::number(lines.size())));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 64 + 11, qPrintable(line));

    // Cleared, a line starts afresh.
    QTest::mouseClick(child<QPushButton>(*window, "clear"), Qt::LeftButton);
    emit m_listening->textDecoded(QStringLiteral("TEST TEST"));
    QCOMPARE(window->decodedText(), QStringLiteral("TEST TEST"));
}

void TestListeningWindow::withoutLiveSoundItSaysSo()
{
    LiveListening none(m_codes, [](const QString &) { return std::unique_ptr<SoundSource>(); });
    ListeningWindow window(none, m_params);
    window.setTexts(ListenTexts::builtin(BuiltinLanguage::French));
    window.startListening();
    QVERIFY(!none.running());
    QCOMPARE(child<QLabel>(window, "notice")->text(),
             QStringLiteral("Cette version ne peut pas écouter en direct : elle a été construite "
                            "sans PulseAudio."));
    QCOMPARE(child<QPushButton>(window, "startStop")->text(), QStringLiteral("Démarrer l'écoute"));
}

QTEST_MAIN(TestListeningWindow)
#include "tst_listening_window.moc"
