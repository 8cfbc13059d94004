#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tolvane {

inline constexpr auto checkDigitUnavailableSentence =
    u"Unable to calculate a job-number check digit.";
inline constexpr auto jobNumbersExhaustedSentence =
    u"No new job number can be issued: the highest stored job number is already the largest "
    u"one possible.";

// Job numbers are the decimal sequence followed by a Luhn check digit; the
// first one handed out is 1000017.
inline constexpr std::int64_t jobNumberSequenceFloor = 100000;

// The sequence's digits followed by its check digit. Throws InvalidArgument
// ("sequence") for a negative sequence.
QString jobNumberWithCheckDigit(std::int64_t sequence);

// True for two or more ASCII digits whose Luhn sum is a multiple of ten.
bool hasValidJobNumberCheckDigit(QStringView text);

// The sequence a stored number stands for: without its check digit when it has
// seven or more digits and a valid one, otherwise the whole value. None for
// anything but ASCII digits or a value beyond a signed 64-bit integer.
std::optional<std::int64_t> jobNumberSequence(QStringView text);
// The same for a stored number read as bytes, which are Latin-1 when they are
// digits and otherwise read as no sequence.
std::optional<std::int64_t> jobNumberSequence(QLatin1StringView text);

} // namespace tolvane
