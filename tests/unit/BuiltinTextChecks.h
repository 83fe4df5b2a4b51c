#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QtTest>
#include <functional>

// Checks the built-in lists of a window's texts: English has `count` texts; each translation
// as many, none empty, each taking the same arguments (%1, %2...) as the English one, and
// `textOf(list, id)` (the table made from the translation) gives them as they stand.
inline void CheckBuiltinTexts(const QStringList &english, const QList<QStringList> &translations,
                              int count, const std::function<QString(int list, int id)> &textOf)
{
    QCOMPARE(english.size(), count);
    static const QRegularExpression argument(QStringLiteral("%\\d"));
    auto arguments = [](const QString &text) {
        QStringList found;
        for (const auto &m : argument.globalMatch(text))
            found << m.captured();
        found.sort();
        return found;
    };
    for (int list = 0; list < translations.size(); ++list) {
        const QStringList &texts = translations[list];
        QCOMPARE(texts.size(), english.size());
        for (int id = 1; id <= count; ++id) {
            QVERIFY2(!texts[id - 1].isEmpty(), qPrintable(english[id - 1]));
            QCOMPARE(textOf(list, id), texts[id - 1]);
            QCOMPARE(arguments(texts[id - 1]), arguments(english[id - 1]));
        }
    }
}
