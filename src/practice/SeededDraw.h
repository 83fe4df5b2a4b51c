#pragma once

#include <QList>
#include <random>

// Draws for the lesson generator that give the same numbers for the same seed on every
// platform: std::mt19937's output is fixed by the standard, while the standard distributions
// and QRandomGenerator's algorithms are not, so the draws from it are made here, in whole
// numbers only.
class SeededDraw
{
public:
    explicit SeededDraw(quint32 seed) : m_engine(seed) {}

    // A whole number in [0, n), each equally likely (n > 0).
    quint32 below(quint32 n);
    // A whole number in [low, high].
    int between(int low, int high);
    // An index into `weights`, each drawn in proportion to its weight; the weights are not
    // negative and at least one is positive.
    qsizetype weighted(const QList<quint32> &weights);

private:
    std::mt19937 m_engine;
};
