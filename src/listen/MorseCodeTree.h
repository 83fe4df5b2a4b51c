#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

class TMorseCodesArray;

// The dictionary's codes as a binary tree for searches that grow a code one element at a time.
// A node is a code of up to MaxLength elements, numbered 1 followed by its elements as bits
// (dot 0, dash 1): the empty code is 1, "." is 2, "-" is 3, ".-" is 5. Every node knows how
// many of the dictionary's codes lie at or below it, which gives each step of a search its
// share of a prior that is uniform over the codes.
class MorseCodeTree
{
public:
    static constexpr int MaxLength = 12;
    static constexpr int NodeCount = 1 << (MaxLength + 1);
    static constexpr int Root = 1;

    MorseCodeTree(const TMorseCodesArray &dictionary, QByteArray unknownSymbol);

    static int child(int node, bool dash) { return node * 2 + (dash ? 1 : 0); }
    static int length(int node);
    static QByteArray code(int node);

    // The number of distinct dictionary codes at or below the node (0: outside the tree).
    int codesBelow(int node) const { return m_below[size_t(node)]; }
    bool isCode(int node) const { return m_symbol[size_t(node)] >= 0; }
    // The symbol of the first entry with this code, or the unknown symbol.
    const QByteArray &symbol(int node) const;
    int codeCount() const { return m_below[Root]; }

private:
    std::vector<int> m_below;
    std::vector<int> m_symbol; // index in m_symbols, or -1
    QList<QByteArray> m_symbols;
    QByteArray m_unknown;
};
