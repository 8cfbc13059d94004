#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace tolvane {

// Every failure the program raises. Each carries the text a screen shows for it.
class TolvaneError : public std::exception {
public:
    explicit TolvaneError(QString displayText);
    const QString& displayText() const noexcept { return m_displayText; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_displayText;
    std::string m_what;
};

// An operation refused in the current state, with a fixed sentence.
class StateError : public TolvaneError {
public:
    explicit StateError(QString sentence);
    const QString& sentence() const noexcept { return m_sentence; }

private:
    QString m_sentence;
};

// Refuses the operation with one of the system's sentences.
[[noreturn]] void refuse(const char16_t* sentence);

// An argument outside what the operation accepts.
class InvalidArgument : public TolvaneError {
public:
    InvalidArgument(QString name, QString value);
    const QString& name() const noexcept { return m_name; }
    const QString& value() const noexcept { return m_value; }

private:
    QString m_name;
    QString m_value;
};

// Text or bytes that do not have the expected form.
class FormatError : public TolvaneError {
public:
    explicit FormatError(QString message);
};

// A failure reported by the database engine: its result code and message.
// A PostgreSQL server names its failures by SQLSTATE instead (five
// characters, "23505"); its errors carry code 0 and that state.
class DatabaseError : public TolvaneError {
public:
    DatabaseError(int code, QString message, QString sqlState = {});
    int code() const noexcept { return m_code; }
    const QString& message() const noexcept { return displayText(); }
    const QString& sqlState() const noexcept { return m_sqlState; }

private:
    int m_code;
    QString m_sqlState;
};

// A failure of an operating-system service: its error code and a sentence.
class PlatformError : public TolvaneError {
public:
    PlatformError(std::int32_t code, QString sentence);
    std::int32_t code() const noexcept { return m_code; }
    const QString& sentence() const noexcept { return displayText(); }

private:
    std::int32_t m_code;
};

// The text a screen shows for any caught exception.
QString errorDisplayText(const std::exception& error);

} // namespace tolvane
