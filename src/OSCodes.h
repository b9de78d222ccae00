// The OS code: one small integer for every version decision of the program,
// ordered by release so that thresholds such as "Windows 2000 and later"
// are plain comparisons.
#pragma once

enum OSVersionCode {
    WinUnknown = 0,
    WinNT3 = 5,
    Win95 = 10,
    WinNT4 = 15,
    Win98 = 20,
    WinMe = 25,
    Win2000 = 30,
    WinXP = 35,
    WinServer2003 = 40,
    WinVista = 45,
    WinServer2008 = 50,
    Win7 = 55,
    WinServer2012 = 60,
    Win8 = 65,
};

// The OS code of the running system, determined once at start-up by the
// program that links these modules; read everywhere else.
extern int OSCode;
