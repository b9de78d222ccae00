/*
 * Defines the process-wide state; the integers and font handle start zeroed.
 */
#include "Uninstaller.State.h"

int OSCode;
int UserIsAdmin;
int IpcClientMode;
HFONT DefaultFont;
LateBoundTable LateBound;
IpcChannelState IpcChannels;
