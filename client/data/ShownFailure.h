#pragma once

#include <functional>

class IUserPrompts;

// Runs a step that talks to the server; a failure of the server or the connection is shown to
// the user with its own text instead of escaping to the event loop. False when it failed.
bool Guarded(IUserPrompts& user, const std::function<void()>& step);
