#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Jet text that cannot be turned into SQLite: an unterminated string, name or date, a date
// that is not one, unbalanced parentheses.
class TJetError : public std::exception {
public:
    explicit TJetError(QString message)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8())
    {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
