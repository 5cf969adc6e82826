#pragma once

class TDatabase;

// Job references are 16-bit numbers handed out by the server alone, so two call takers
// never get the same one.
namespace JobRefs {

inline constexpr int Highest = 32767;

// The first number after the last one handed out (wrapping from Highest to 1) that no live
// job, no regular job and none of today's archived jobs holds; remembered in SysSetting as
// "LastJobRef". Runs in its own transaction. Throws TDbError when every number is taken.
// today: the day number of today.
int Next(TDatabase& db, double today);

} // namespace JobRefs
