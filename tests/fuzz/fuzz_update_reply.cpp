// Update replies: any body classifies; "Error" only for a failed transfer, a status other than
// 200 or an oversized body; "Latest" only for the word itself; otherwise the body's text. A
// version format fills its one %s or is refused with the program's error.
#include "FuzzInput.h"
#include "dialogs/UpdateQuery.h"
#include "platform/KeywrenError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 2);
    const QByteArray &body = parts[0];
    const QString result = ClassifyUpdateReply(true, 200, body);
    if (body.size() > MaxUpdateReplySize)
        FUZZ_CHECK(result == UpdateResultError);
    else if (body.toLower() == "latest")
        FUZZ_CHECK(result == UpdateResultLatest);
    else
        FUZZ_CHECK(result == QString::fromUtf8(body));
    FUZZ_CHECK(ClassifyUpdateReply(false, 200, body) == UpdateResultError);
    FUZZ_CHECK(ClassifyUpdateReply(true, 404, body) == UpdateResultError);
    AboutUpdateStatus(result);

    const QString format = QString::fromUtf8(parts[1]);
    try {
        const QString filled = FormatOneString(format, QStringLiteral("ARG"));
        if (!format.contains(u'%'))
            FUZZ_CHECK(filled == format);
    } catch (const KeywrenError &) {
        FUZZ_CHECK(format.contains(u'%'));
    }
    return 0;
}
