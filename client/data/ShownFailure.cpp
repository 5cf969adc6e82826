/*
 * Runs a server step and turns a TDBError into an error box with its text, reporting success as a
 * bool.
 */
#include "client/data/ShownFailure.h"

#include "client/data/DBQueryError.h"
#include "client/data/user/UserPrompts.h"

bool Guarded(IUserPrompts& user, const std::function<void()>& step)
{
    try {
        step();
    } catch (const TDBError& failure) {
        user.Error(failure.Message());
        return false;
    }
    return true;
}
