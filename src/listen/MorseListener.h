#pragma once

#include "listen/ListenBackEnd.h"
#include "listen/ListenFrontEnd.h"

#include <QByteArray>
#include <memory>

class TMorseCodesArray;

// What the decoder hears at the moment.
struct ListenStatus
{
    double seconds = 0;        // of sound taken in
    double pitch = 0;          // Hz; 0 until a tone is found
    double levelDb = 0;        // power of the tone while keyed, dB relative to a full-scale sine
    double noiseDb = 0;        // power of the noise within 3 kHz, on the same scale (measured
                               // beside the tone, where a strong tone's keying adds a little)
    double wpm = 0;            // the sender's speed (WpmOfUnit)
    qint64 characters = 0;     // decoded so far
    double carrierSeconds = 0; // of steady tone without keying (a carrier is not Morse)
};

// Decodes Morse from sound, in one pass over blocks of any size and in memory that does not
// grow with the length of the sound (only the text does): the front end (ListenFrontEnd)
// finds and follows the tone and gives its baseband and levels, a back end decides the text.
class MorseListener
{
public:
    // What the decoder decides on: whole characters and words (the Viterbi search,
    // SequenceBackEnd), or each element by itself, as classic decoders do (ElementBackEnd):
    // faster, and worse in noise.
    enum class Decisions
    {
        Characters,
        Elements
    };

    // How soon the text comes. A recording is decoded with the levels centred on what is
    // decided, about a second behind the sound; live, characters come as soon as every path the
    // search keeps agrees on them, with the levels measured up to the sound just heard.
    enum class Pace
    {
        Recording,
        Live
    };

    MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol, double sampleRate,
                  Decisions decisions = Decisions::Characters, Pace pace = Pace::Recording);
    ~MorseListener();

    // Listens at `hz` instead of looking for the strongest tone. Before any sound.
    void setPitch(double hz) { m_front.setPitch(hz); }

    void push(const float *samples, qsizetype count);
    // Ends the sound: everything left is decoded.
    void finish();

    // The text decoded since the last call; words are separated by one space, and there is
    // none before the first word or after the last.
    QByteArray takeText() { return m_back->takeText(); }
    ListenStatus status() const;
    // The speed averaged over the time decoded (0 before any).
    double averageWpm() const { return m_back->status().averageWpm; }

private:
    ListenFrontEnd m_front;
    std::unique_ptr<ListenBackEnd> m_back;
    bool m_finished = false;
};
