#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace tolvane {

TolvaneError::TolvaneError(QString displayText)
    : m_displayText(std::move(displayText))
    , m_what(m_displayText.toStdString()) {}

StateError::StateError(QString sentence)
    : TolvaneError(u"Bad state: "_s + sentence)
    , m_sentence(std::move(sentence)) {}

InvalidArgument::InvalidArgument(QString name, QString value)
    : TolvaneError(u"Invalid argument (%1): %2"_s.arg(name, value))
    , m_name(std::move(name))
    , m_value(std::move(value)) {}

FormatError::FormatError(QString message)
    : TolvaneError(std::move(message)) {}

DatabaseError::DatabaseError(int code, QString message, QString sqlState)
    : TolvaneError(std::move(message))
    , m_code(code)
    , m_sqlState(std::move(sqlState)) {}

PlatformError::PlatformError(std::int32_t code, QString sentence)
    : TolvaneError(std::move(sentence))
    , m_code(code) {}

QString errorDisplayText(const std::exception& error) {
    if (const auto* known = dynamic_cast<const TolvaneError*>(&error))
        return known->displayText();
    return QString::fromUtf8(error.what());
}

void refuse(const char16_t* sentence) {
    throw StateError(QString::fromUtf16(sentence));
}

} // namespace tolvane
