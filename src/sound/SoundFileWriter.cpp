/*
 * Encodes interleaved float samples into a complete sound file held in memory. The container and
 * encoding choices become one libsndfile format code, which is checked before anything is opened.
 * libsndfile then writes through a SoundFileDevice into a local buffer, whose bytes are returned
 * once the handle has been closed. Each failure path yields an empty array and, if the caller gave
 * a string, libsndfile's message.
 */
#include "sound/SoundFileWriter.h"

#include "sound/SoundFileDevice.h"

#include <QBuffer>

namespace {

int containerFormat(SoundContainer container)
{
    switch (container) {
    case SoundContainer::Wav:
        return SF_FORMAT_WAV;
    case SoundContainer::WavExtensible:
        return SF_FORMAT_WAVEX;
    case SoundContainer::Rf64:
        return SF_FORMAT_RF64;
    case SoundContainer::Flac:
        return SF_FORMAT_FLAC;
    case SoundContainer::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundContainer::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

int encodingFormat(SampleEncoding encoding)
{
    switch (encoding) {
    case SampleEncoding::UInt8:
        return SF_FORMAT_PCM_U8;
    case SampleEncoding::Int16:
        return SF_FORMAT_PCM_16;
    case SampleEncoding::Int24:
        return SF_FORMAT_PCM_24;
    case SampleEncoding::Int32:
        return SF_FORMAT_PCM_32;
    case SampleEncoding::Float32:
        return SF_FORMAT_FLOAT;
    }
    return 0;
}

} // namespace

QByteArray EncodeSoundFile(const SoundFileFormat &format, const std::vector<float> &interleaved,
                           QString *error)
{
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = containerFormat(format.container);
    // Ogg Vorbis and MP3 already carry their subtype from containerFormat(), so the requested
    // encoding is ignored for them.
    if ((info.format & SF_FORMAT_SUBMASK) == 0) {
        // FLAC stores integers of up to 24 bits; 8-bit FLAC is signed.
        const SampleEncoding e = format.encoding;
        info.format |= format.container != SoundContainer::Flac ? encodingFormat(e)
                       : e == SampleEncoding::UInt8             ? SF_FORMAT_PCM_S8
                       : e == SampleEncoding::Int16             ? SF_FORMAT_PCM_16
                                                                : SF_FORMAT_PCM_24;
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SoundFileDevice io(&buffer);
    auto failed = [&](SNDFILE *file) {
        if (error)
            *error = QString::fromUtf8(sf_strerror(file));
        return QByteArray();
    };
    if (!sf_format_check(&info))
        return failed(nullptr);
    SNDFILE *file = sf_open_virtual(SoundFileDevice::callbacks(), SFM_WRITE, &info, &io);
    if (!file)
        return failed(nullptr);
    // Integers saturate; floats keep what they hold.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Whole frames only: 5 samples in 2 channels give 2 frames, and the odd sample is dropped. The
    // format check has already rejected a channel count below 1, so this cannot divide by zero.
    const sf_count_t frames = sf_count_t(interleaved.size()) / format.channels;
    const bool whole = sf_writef_float(file, interleaved.data(), frames) == frames;
    if (!whole) {
        // The message must be fetched before the close, which frees the handle it is read from.
        const QByteArray none = failed(file);
        sf_close(file);
        return none;
    }
    // Closing flushes the encoder and completes the header, so the buffer is read only afterwards.
    if (sf_close(file) != 0)
        return failed(nullptr);
    return buffer.data();
}
