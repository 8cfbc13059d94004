#pragma once

#include <QString>

#include <optional>

namespace tolvane {

inline constexpr auto authenticatedUserRequiredSentence = u"An authenticated user is required for job history.";

// The signed-in account on whose behalf authored and audited writes happen.
// Set when the workspace opens, cleared when it closes.
class ActingUser {
public:
    void set(const QString& userId) { m_userId = userId; }
    void clear() { m_userId.reset(); }
    std::optional<QString> current() const { return m_userId; }
    // The acting user's id; throws a StateError when nobody is acting.
    QString require() const;

private:
    std::optional<QString> m_userId;
};

// What the workspace sets when a user signs in and clears at sign-out; the
// customer-and-job repository is the one holder.
class ActingUserSeat {
public:
    virtual ~ActingUserSeat() = default;
    virtual void setActingUser(const QString& userId) = 0;
    virtual void clearActingUser() = 0;
};

} // namespace tolvane
