// The uninstall driver of the temporary copy: decides the mode of the run,
// makes its checks, asks for confirmation and hands over to the uninstall.
#pragma once

// Never returns: every path ends in EndUninstaller.
[[noreturn]] void RunUninstallDriver();
