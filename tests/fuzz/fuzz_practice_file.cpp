// The practice file's reader: any bytes give either data or a problem, never both, and data
// read is written and read back unchanged.
#include "FuzzInput.h"
#include "practice/PracticeJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString problem;
    const auto read = PracticeJson::fromBytes(fuzzBytes(data, size), &problem);
    FUZZ_CHECK(read.has_value() == problem.isEmpty());
    if (read) {
        const auto back = PracticeJson::fromBytes(PracticeJson::toBytes(*read), &problem);
        FUZZ_CHECK(back && *back == *read);
    }
    return 0;
}
