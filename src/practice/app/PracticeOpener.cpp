#include "practice/app/PracticeOpener.h"

#include "practice/app/PracticeWindow.h"

PracticeOpener::PracticeOpener(PracticePlayer &player, SendingSession &sending,
                               QString practiceFile, const TMorseCodesArray &dictionary)
    : m_player(player), m_sending(sending), m_practiceFile(std::move(practiceFile)),
      m_dictionary(dictionary)
{
}

PracticeOpener::~PracticeOpener() = default;

void PracticeOpener::open()
{
    if (m_window && m_textsChanged && !m_window->isVisible()) {
        // Nothing of a closed window's state is lost: settings and exercises are in the file,
        // and closing it stopped its playback.
        m_window.reset();
    }
    if (!m_window) {
        m_window = std::make_unique<PracticeWindow>(m_player, m_sending, m_practiceFile,
                                                    m_dictionary, m_texts);
        m_textsChanged = false;
        m_window->resize(820, 760); // room for the chart beside the fist picture
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PracticeOpener::setTexts(const PracticeTexts &texts)
{
    m_texts = texts;
    m_textsChanged = true;
}
