#pragma once

#include "protocol/ResultSet.h"

class TServer;
class TClientSession;
class TDatabase;

// What a server method or a coded-message handler works with: the caller's session, the
// parameters it sent, and the result it fills. Failures are thrown as TDbError, whose
// message reaches the caller.
class TCallContext {
public:
    TCallContext(TServer& server, TClientSession& session, const TParamList& params)
        : FServer(server)
        , FSession(session)
        , FParams(params)
    {}

    TServer& Server() { return FServer; }
    TClientSession& Session() { return FSession; }
    TDatabase& Db();

    const TParamList& Params() const { return FParams; }
    // The input parameter at a position (0 first), or by name ignoring case; null when absent.
    const TValue& At(int position) const;
    const TValue& Named(const QString& name) const;
    // Text of a parameter; throws when it is missing, naming the parameter.
    QString RequireText(int position, const QString& what) const;

    TResultSet& Result() { return FResult; }
    void SetOut(const QString& name, const TValue& value);

private:
    TServer& FServer;
    TClientSession& FSession;
    const TParamList& FParams;
    TResultSet FResult;
};
