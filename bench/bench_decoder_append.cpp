// The decoder's memo steps on an empty and on a long memo: appending a symbol or a word space
// must not get slower as the memo grows.
#include "main/KeywrenApp.h"
#include "platform/AudioOutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

namespace {
double appendMicroseconds(TfMain &window, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        window.AppendToMemo(QStringLiteral("E"));
        if (i % 5 == 4)
            window.AppendWordSpace();
        QCoreApplication::processEvents(); // let the memo lay out and paint as it would
    }
    return clock.nsecsElapsed() / 1e3 / count;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentAudioOutput audio;
    KeywrenApp keywren(audio);
    TfMain &window = keywren.fMain;
    window.show();
    QCoreApplication::processEvents();

    const int count = 2000;
    window.controls().mText->clear();
    const double empty = appendMicroseconds(window, count);

    QString text;
    while (text.size() < (1 << 20))
        text += QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n");
    window.controls().mText->setPlainText(text);
    QCoreApplication::processEvents();
    const double full = appendMicroseconds(window, count);

    std::printf("append step on an empty memo: %.1f us\n", empty);
    std::printf("append step on a 1 MiB memo:  %.1f us (%.2fx)\n", full, full / empty);
    return 0;
}
