#pragma once

#include "practice/ExerciseRecord.h"

#include <QDateTime>
#include <QString>

// The practice file in the work folder: the learner's practice settings and every exercise.
// Used on the GUI thread.
class PracticeFile
{
public:
    static const QString DefaultName; // "Practice.json"

    explicit PracticeFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

    struct Loaded
    {
        PracticeData data;
        // Set when the file could not be read as practice data: where it now lies (it is
        // kept, never deleted or overwritten) and what was wrong with it. Practice then starts
        // afresh; the learner should be told.
        QString brokenKeptAs;
        QString problem;
    };

    // Reads the file; without one, practice starts afresh. A file that cannot be read as
    // practice data is renamed to "NAME.broken-YYYYMMDD-HHMMSS" (`now` gives the time; "-2",
    // "-3" ... follow when that name is taken). Throws KeywrenError when the file cannot be
    // opened, or when a broken file cannot be moved aside: writing over it would lose it.
    Loaded load(const QDateTime &now = QDateTime::currentDateTime()) const;

    // Writes the file atomically: a failure leaves the file as it was. Throws KeywrenError
    // when it cannot be written.
    void save(const PracticeData &data) const;

private:
    QString keepAside(const QDateTime &now) const;

    QString m_path;
};
