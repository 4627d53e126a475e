#pragma once

#include <QString>
#include <stdexcept>

namespace lmf::browser {

// A document operation that cannot complete: no element with the id, a page
// function that throws, a page that does not answer. Commands catch it.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace lmf::browser
