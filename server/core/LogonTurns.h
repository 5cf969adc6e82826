#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

// Log-on checks take turns, one at a time in the order they came, so that each sees the
// failures the throttle counted for those before it; the password hash of the turn is
// worked out off the server's thread, which serves the other sessions meanwhile.
class TLogonTurns : public QObject {
public:
    // Held by whoever has the turn; the next turn starts once the last copy is gone.
    class TTurn {
    public:
        explicit TTurn(TLogonTurns* turns)
            : FTurns(turns)
        {}
        ~TTurn();
        TTurn(const TTurn&) = delete;
        TTurn& operator=(const TTurn&) = delete;

    private:
        QPointer<TLogonTurns> FTurns;
    };
    using TStart = std::function<void(std::shared_ptr<TTurn>)>;

    // start runs on this thread when the turn comes, unless context is gone by then.
    void Take(QObject* context, TStart start);

private:
    void Next();

    struct TWaiting {
        QPointer<QObject> Context;
        TStart Start;
    };
    std::deque<TWaiting> FWaiting;
    bool FBusy = false;
};
