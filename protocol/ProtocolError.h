#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A request that did not get its answer, or whose answer was an error.
class TProtocolError : public std::exception {
public:
    enum class TKind {
        Server,     // the server answered with an error message
        Connection, // no connection, or it was lost during the request
        Timeout,    // no answer in time
        Protocol,   // the peer sent something that is not our protocol
    };

    TProtocolError(TKind kind, QString message)
        : FKind(kind)
        , FMessage(std::move(message))
        , FUtf8(FMessage.toUtf8())
    {}

    TKind Kind() const { return FKind; }
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    TKind FKind;
    QString FMessage;
    QByteArray FUtf8;
};
