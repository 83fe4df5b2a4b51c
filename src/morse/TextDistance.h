#pragma once

#include <QStringView>

// How far a decoded text lies from the text that was sent: the least number of characters to
// insert, delete or replace (Levenshtein distance).
int EditDistance(QStringView a, QStringView b);
