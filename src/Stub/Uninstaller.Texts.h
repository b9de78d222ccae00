// The numbers of the localized texts that the uninstaller shows, by role.
// A text's number is its position in the data file's LocalizationUninstall
// group, so the installer writes the texts in this order; the key names are
// never read.
#pragma once

namespace Text {
enum Number : int {
    // The final message; its title is also the owner refusal's.
    FinalTitle = 1,
    FinalMessage = 2,
    // The close-programs warning: one line per present item, "$P" the
    // item's name, joined into the message's "$P".
    CloseMutexLine = 3,
    CloseWindowLine = 4,
    CloseProgramsTitle = 5,
    CloseProgramsMessage = 6,
    // The confirmation question: Yes starts the uninstall.
    ConfirmTitle = 7,
    ConfirmQuestion = 8,
    ProgressTitle = 9,
    // The error shown when the progress window cannot be created.
    WindowErrorTitle = 10,
    WindowErrorMessage = 11,
    ProgressLabel = 12,
    ProgressButton = 13,  // the caption of the button that stays disabled
    // The restart question: Yes restarts Windows.
    RestartTitle = 14,
    RestartQuestion = 15,
    CloseProcessLine = 16,
    // The owner refusal: "$P" the user who installed, "$Q" the current one.
    OtherUserRefusal = 17,
    // Texts past this one are stored and never shown.
    LastShown = OtherUserRefusal,
};
}  // namespace Text
