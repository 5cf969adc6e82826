#pragma once

// Shows the hourglass while it lives; restored on every way out, nested guards included.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // The same without a guard, for TPrompts' busy state; every Show needs its Restore.
    static void Show();
    static void Restore();
};
