/*
 * Runs queued log-on starts one at a time: Next hands each one a shared TTurn, and when its last
 * copy dies the destructor clears FBusy and schedules Next.
 */
#include "server/core/LogonTurns.h"

#include <QTimer>

TLogonTurns::TTurn::~TTurn()
{
    if (!FTurns)
        return;
    FTurns->FBusy = false;
    // Not from inside the destructor of whatever held the turn.
    QTimer::singleShot(0, FTurns.data(), [turns = FTurns] { turns->Next(); });
}

void TLogonTurns::Take(QObject* context, TStart start)
{
    FWaiting.push_back({context, std::move(start)});
    Next();
}

void TLogonTurns::Next()
{
    while (!FBusy && !FWaiting.empty()) {
        TWaiting waiting = std::move(FWaiting.front());
        FWaiting.pop_front();
        // Skips a start whose context object was destroyed while it waited.
        if (!waiting.Context)
            continue;
        FBusy = true;
        waiting.Start(std::make_shared<TTurn>(this));
    }
}
