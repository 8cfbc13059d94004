// Job and invoice numbers typed or stored as text: a number with a valid check
// digit stands for a sequence whose own number is that text again (leading
// zeros aside), and every sequence reads back from its number.
#include "fuzz_check.h"
#include "jobs/job_number.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzzText(data, size);
    const bool valid = hasValidJobNumberCheckDigit(text);
    const auto sequence = jobNumberSequence(text);
    if (!sequence)
        return 0;
    fuzzCheck(*sequence >= 0, "a sequence is not negative", text);
    if (*sequence < jobNumberSequenceFloor)
        return 0;
    const QString number = jobNumberWithCheckDigit(*sequence);
    fuzzCheck(hasValidJobNumberCheckDigit(number), "a formed number has a valid check digit",
              number);
    fuzzCheck(jobNumberSequence(number) == sequence, "a sequence reads back from its number",
              number);
    if (valid && text.size() >= 7 && !text.startsWith(u'0'))
        fuzzCheck(number == text, "a valid number is its sequence's number", text);
    return 0;
}
