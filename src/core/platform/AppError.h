#pragma once

#include <QString>
#include <exception>

// The one error type commands throw; the window that started the command shows
// its text through ShowWarning, the command line prints it on stderr.
class AppError : public std::exception {
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// Stops a command quietly after its message was already shown (a refused save).
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};
