// Undoing what the installer recorded that it did outside the product's own
// files: registry values, file associations, DLL registrations, environment
// variables, INI groups and values.
#pragma once

#include "SharedStructuresInstUninst.h"

// Undoes one recorded action (an element of DoneTasksList). Always 1: every
// failure is silent, and created keys (RegistryKeyCreated) are removed with
// the other registry keys instead.
int UndoDoneTask(const TaskItem& item);
