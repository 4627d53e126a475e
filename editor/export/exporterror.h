#pragma once

#include <QString>
#include <stdexcept>

namespace lmf::editor {

// The document cannot yield a package file (an element the generator needs
// is missing). The export command catches it and shows its general failure
// message.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace lmf::editor
