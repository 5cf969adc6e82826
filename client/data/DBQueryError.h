#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure of the connection or a dataset; the message is meant for the user.
class TDBError : public std::exception {
public:
    explicit TDBError(QString message)
        : FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8())
    {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
