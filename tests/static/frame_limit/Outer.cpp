// With Inner.cpp: a frame above the limit that only the link-time
// optimisation makes. Each module's frames are 2,000 bytes or so; flatten
// has the optimiser inline FillInner, from the other module, into this one
// (as it may choose to for any call), which puts both buffers in one frame.
#include <windows.h>

void Consume(char* buffer);
void FillInner();

extern "C" __attribute__((externally_visible, flatten)) void WinMainCRTStartup() {
    char outer[2000];
    Consume(outer);
    FillInner();
    Consume(outer);
    ExitProcess(0);
}
