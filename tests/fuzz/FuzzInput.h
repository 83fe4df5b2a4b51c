#pragma once

// Shared by the libFuzzer targets: the input split into parts, and a check that stops the run
// with a message when a property does not hold (libFuzzer then keeps the input as a crash).
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The input as bytes (copied: Qt may keep references to it).
inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at NUL bytes into exactly `count` parts (missing parts are empty, the last one
// takes the rest), so one input can drive several arguments.
inline QList<QByteArray> fuzzParts(const uint8_t *data, size_t size, int count)
{
    QList<QByteArray> parts;
    QByteArray rest = fuzzBytes(data, size);
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype nul = rest.indexOf('\0');
        if (nul < 0) {
            parts << rest;
            rest.clear();
        } else {
            parts << rest.left(nul);
            rest = rest.mid(nul + 1);
        }
    }
    parts << rest;
    return parts;
}
