#pragma once

#include <QString>
#include <functional>

class IUserPrompts;

// What a record needs from the program around it: where failures are shown and the name of
// the user at work (the settings' UserName) for the audit columns.
struct TRecordContext {
    IUserPrompts& Prompts;
    std::function<QString()> UserName;
};
