// The IPC server's loop: the process the user started serves its elevated
// copy's per-user commands until that copy says "quitservers".
#pragma once

// Serves commands from the command channel, one at a time, until
// "quitservers" arrives, or 10 seconds pass without "initsession", or the
// client process (a process handle; null when unknown) has ended.
void RunIpcServerLoop(void* clientProcess);

// Executes one message read from the command channel and replies to it;
// texts that are no messages, lines without fields and unknown words are
// dropped without a reply. Sets *started on "initsession" and *quit on
// "quitservers".
void ServeIpcMessage(const char* message, bool* started, bool* quit);
