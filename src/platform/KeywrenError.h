#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends the current command and reaches the user as a message box with its
// text ("Unable to open file ...", "Failed to execute ..."); the program then goes on.
class KeywrenError : public std::runtime_error
{
public:
    explicit KeywrenError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
