#pragma once

// How the customer relates to the two ends of a job; stored in the Orientation column as its
// number. Any other stored number reads as Neither.
enum class TJobOrientation {
    From = 0,   // the goods come from the customer
    To = 1,     // the goods go to the customer
    Neither = 2 // both ends are third parties
};
