// The vendor tool's program entry.
#include "Kwu.h"

int main(int argc, char** argv) { return KwuMain(argc, argv, stdout, stderr); }
