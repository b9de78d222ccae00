// Loads the library its argument names, by that name, with the system's
// default search order (its own folder first): what a program that neither
// restricts the search nor names the system folder does. Exit code 0 when
// it loaded, 1 when not.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    return LoadLibraryA(argv[1]) ? 0 : 1;
}
