#pragma once

// What the data module asks of the main window when the connection changes. The main window
// implements it; the data layer knows no window.
class IConnectionHost {
public:
    virtual ~IConnectionHost() = default;

    // True while a connect-and-logon is under way; connection errors are then left to it.
    virtual bool Connecting() const = 0;
    // Runs the logon dialog and connects again; false when it did not start one.
    virtual bool ConnectAndLogon() = 0;
    // Shows the connection as online (offline false) or offline.
    virtual void SetConnectionState(bool offline) = 0;
    virtual void ShowMainWindow() = 0;
    // Ends the program.
    virtual void EndProgram() = 0;
};
