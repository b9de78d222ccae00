// The check that none of the product's programs is running before anything
// is removed: by mutex, by top-level window and by process.
#pragma once

// Examines every item of CloseItemsList (and empties it). When any item is
// present, shows one warning that lists them all and returns 1; otherwise
// returns 0, also for an empty list.
int CheckCloseItems();
