// Sound files from outside, from a file and from a pipe: the reader opens them or says why not,
// gives no more frames than asked for, and says what went wrong when it cannot go on.
// The first byte chooses file or pipe; the rest is the file.
#include "FuzzInput.h"
#include "sound/SoundFileReader.h"

#include <QBuffer>
#include <vector>

namespace {

// A pipe: read front to back, its length unknown.
class Pipe : public QBuffer
{
public:
    bool isSequential() const override { return true; }
};

// Reads every frame the reader gives, at most `limit` (a short input may hold a long raw stream of
// silence as far as the header goes, never more than its bytes).
void readAll(SoundFileReader &reader, qint64 limit)
{
    std::vector<float> block(4096);
    for (qint64 total = 0; total < limit;) {
        const qsizetype n = reader.read(block.data(), qsizetype(block.size()));
        FUZZ_CHECK(n <= qsizetype(block.size()));
        if (n < 0)
            FUZZ_CHECK(!reader.errorString().isEmpty());
        if (n <= 0)
            return;
        total += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool pipe = data[0] & 1;
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    Pipe piped;
    QBuffer file;
    QBuffer &device = pipe ? piped : file;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    SoundFileReader reader(&device);
    if (!reader.open()) {
        FUZZ_CHECK(!reader.errorString().isEmpty());
        return 0;
    }
    FUZZ_CHECK(reader.channels() >= 1);
    FUZZ_CHECK(reader.sampleRate() >= MinListenSampleRate &&
               reader.sampleRate() <= MaxListenSampleRate);
    readAll(reader, qint64(1) << 20);
    return 0;
}
