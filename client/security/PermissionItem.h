#pragma once

#include <QString>

// The four rights on a protected object, by their bit in a rights value.
enum class TRight { Read = 0, Edit = 1, Insert = 2, Delete = 3 };

inline constexpr TRight AllRights[] = {TRight::Read, TRight::Edit, TRight::Insert, TRight::Delete};

// The value of a right in a rights value (Read 1, Edit 2, Insert 4, Delete 8).
constexpr int RightBit(TRight right)
{
    return 1 << static_cast<int>(right);
}

// One protected object: as registered, Permission holds the rights an administrator may
// grant on it; in a user's list, the rights the user holds (negative when never set).
struct TPermissionItem {
    int ItemID = 0;
    QString Name;
    int Permission = 0;
    bool Assigned = false;
};
