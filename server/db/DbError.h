#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure the server reports to the client with this message.
class TDbError : public std::exception {
public:
    explicit TDbError(QString message, int code = 0)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8())
        , FCode(code)
    {}
    const QString& Message() const { return FMessage; }
    // SQLite's extended result code when the failure came from SQLite, else 0.
    int Code() const { return FCode; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
    int FCode = 0;
};
