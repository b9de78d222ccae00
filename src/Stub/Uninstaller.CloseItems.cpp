// The check that none of the product's programs is running before anything
// is removed: by mutex, by top-level window and by process.
#include "Uninstaller.CloseItems.h"

#include <windows.h>

#include "../Localization.h"
#include "../SourceMark.h"
#include "IPCCommunication.h"
#include "Process.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.CloseItems.Text.h"
#include "Uninstaller.Texts.h"
#include "Uninstaller.Unattended.h"
#include "Window.h"

namespace {

// 1 when the item shows a running instance; `windowMode` carries the window
// matching mode from one window item to the next. Items without their
// details record are never present.
int CloseItemPresent(const CloseItem& item, int& windowMode) {
    MARK_SOURCE();
    if (item.Type == CloseItemType::Mutex) {
        const CloseItemMutexDetails* mutex = DetailsOf<CloseItemMutexDetails>(item);
        return mutex && MutexExists(mutex->MutexName.c_str());
    }
    if (item.Type == CloseItemType::Window) {
        const CloseItemWindowDetails* window = DetailsOf<CloseItemWindowDetails>(item);
        if (!window) return 0;
        windowMode = NextWindowMatchMode(windowMode, window->MatchExactly);
        return FindMatchingWindow(window->WindowName.c_str(), window->WindowClass.c_str(),
                                  windowMode) != nullptr;
    }
    if (item.Type == CloseItemType::Process) {
        const CloseItemProcessDetails* process = DetailsOf<CloseItemProcessDetails>(item);
        return process && IsProcessRunning(process->ProcessName.c_str());
    }
    return 0;
}

// The name that stands for "$P" in the item's line.
const char* CloseItemName(const CloseItem& item) {
    if (const auto* mutex = DetailsOf<CloseItemMutexDetails>(item)) return mutex->MutexName.c_str();
    if (const auto* window = DetailsOf<CloseItemWindowDetails>(item))
        return window->WindowName.c_str();
    if (const auto* process = DetailsOf<CloseItemProcessDetails>(item))
        return process->ProcessName.c_str();
    return "";
}

Text::Number LineTextOf(int32_t type) {
    if (type == CloseItemType::Mutex) return Text::CloseMutexLine;
    if (type == CloseItemType::Window) return Text::CloseWindowLine;
    return Text::CloseProcessLine;
}

}  // namespace

int CheckCloseItems() {
    MARK_SOURCE();
    if (CloseItemsList.Count() == 0) return 0;
    String lines;
    int found = 0;
    int windowMode = MatchTitleExactly;
    for (size_t i = 0; i < CloseItemsList.Count(); i++) {
        const CloseItem& item = CloseItemsList[i];
        if (!CloseItemPresent(item, windowMode)) continue;
        MARK_SOURCE();
        AppendCloseItemLine(lines, item.Type, LocalizedText(LineTextOf(item.Type)),
                            CloseItemName(item));
        found++;
    }
    // Consumed: the elements and their details go once all are examined.
    CloseItemsList.Clear();
    if (!found) return 0;
    MARK_SOURCE();
    String body = CloseItemsWarningBody(LocalizedText(Text::CloseProgramsMessage), lines.c_str());
    // A plain box: the close-programs warning never gets right-to-left flags.
    UnattendedMessageBox(body.c_str(), LocalizedText(Text::CloseProgramsTitle),
                         MB_ICONWARNING | MB_OK, IDOK);
    return 1;
}
