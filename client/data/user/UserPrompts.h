#pragma once

#include <QString>

// What the data layer and the records need of the user: a failure or a warning shown, a note,
// a yes-or-no question, the busy state while they work. Kept to Qt Core so that the layers
// below the screens link no widgets; TPrompts (client/ui) implements it for the program and
// the tests.
class IUserPrompts {
public:
    virtual ~IUserPrompts() = default;

    // Boxes with an OK button.
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
    virtual void Information(const QString& text) = 0;
    // Confirmation with Yes and No: true for Yes.
    virtual bool ConfirmYesNo(const QString& text) = 0;
    // The hourglass from BeginBusy to the matching EndBusy; pairs nest. TBusyScope pairs
    // them.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};
