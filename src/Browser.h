// Opening a web address in the user's default browser.
#pragma once

// Starts the browser of the current user's http open command with the
// normalised address, or has the shell open the address when no such
// command is registered. Non-zero when the browser or the shell accepted the
// request (the shell's own result when it opened the address); 0 otherwise.
int LaunchDefaultBrowser(const char* address);
