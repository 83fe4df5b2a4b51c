/*
 * Fills arrays indexed by node number once, in the constructor; the look-ups then only read them.
 * No links are stored, since halving a node gives its parent.
 */
#include "listen/MorseCodeTree.h"

#include "morse/MorseDictionary.h"

MorseCodeTree::MorseCodeTree(const TMorseCodesArray &dictionary, QByteArray unknownSymbol)
    : m_below(NodeCount, 0), m_symbol(NodeCount, -1), m_unknown(std::move(unknownSymbol))
{
    for (const TMorseCode &entry : dictionary.entries()) {
        const QByteArray &c = entry.Code;
        // Twelve elements reach node 8191 at most, the last index of the arrays.
        if (c.size() > MaxLength || c.contains(' '))
            continue;
        int node = Root;
        bool morse = true;
        for (char e : c) {
            morse = morse && (e == '.' || e == '-');
            node = child(node, e == '-');
        }
        // The first entry with a code gives its symbol, as dictionary look-ups do.
        if (!morse || m_symbol[size_t(node)] >= 0)
            continue;
        m_symbol[size_t(node)] = int(m_symbols.size());
        m_symbols.append(entry.Symbol);
        // Counts the code at its node and each ancestor: ".-" adds one at 5, 2 and 1.
        for (int n = node; n >= Root; n /= 2)
            ++m_below[size_t(n)];
    }
}

int MorseCodeTree::length(int node)
{
    int n = 0;
    while (node > Root) {
        node /= 2;
        ++n;
    }
    return n;
}

QByteArray MorseCodeTree::code(int node)
{
    QByteArray out(length(node), '.');
    // The lowest bit is the last element, so the code fills from its end: 5 gives '-', then 2
    // leaves '.'.
    for (qsizetype i = out.size() - 1; i >= 0; --i, node /= 2)
        if (node & 1)
            out[i] = '-';
    return out;
}

const QByteArray &MorseCodeTree::symbol(int node) const
{
    const int index = m_symbol[size_t(node)];
    return index >= 0 ? m_symbols[index] : m_unknown;
}
