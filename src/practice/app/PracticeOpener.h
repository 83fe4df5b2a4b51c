#pragma once

#include "practice/PracticeTexts.h"

#include <QString>
#include <memory>

class PracticePlayer;
class PracticeWindow;
class SendingSession;
class TMorseCodesArray;

// Opens the practice window from the main menu. The window is made when first opened, reading
// the practice file then; its texts are fixed when it is made, so a language applied while it
// is closed remakes it at the next opening (its state lives in the practice file), and one
// applied while it is open takes effect once it has been closed. GUI thread only.
class PracticeOpener
{
public:
    PracticeOpener(PracticePlayer &player, SendingSession &sending, QString practiceFile,
                   const TMorseCodesArray &dictionary);
    ~PracticeOpener();
    PracticeOpener(const PracticeOpener &) = delete;
    PracticeOpener &operator=(const PracticeOpener &) = delete;

    // Shows the window and brings it to the front.
    void open();
    // The texts of the language in force.
    void setTexts(const PracticeTexts &texts);
    // Null until first opened.
    PracticeWindow *window() const { return m_window.get(); }

private:
    PracticePlayer &m_player;
    SendingSession &m_sending;
    QString m_practiceFile;
    const TMorseCodesArray &m_dictionary;
    PracticeTexts m_texts;
    bool m_textsChanged = false;
    std::unique_ptr<PracticeWindow> m_window;
};
