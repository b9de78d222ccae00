// The demo: lays out a sample product, starts its uninstaller as a user
// would, answers every box with its first button, and shows what went.
#include <cstdio>
#include <string>

#include "E2EHarness.h"

using namespace e2e;

int main(int argc, char** argv) {
    const std::string product = "C:\\Program Files\\Kestrelwyn Sample";
    const char* dataSource = argc > 1 ? argv[1] : "";
    std::string data = ReadFileBytes(dataSource);
    if (data.empty()) {
        printf("cannot read the sample data file %s\n", dataSource);
        return 1;
    }
    CleanTemporaryCopies();
    MakeFreshFolder(product);
    PlaceUninstaller(product + "\\uninstall.exe", 0);
    WriteFileBytes(product + "\\uninstall.dat", data);
    WriteFileBytes(product + "\\readme.txt", "Kestrelwyn Sample\r\n");
    WriteFileBytes(product + "\\sample.exe", "MZ");

    printf("Product folder %s:\n", product.c_str());
    printf("  uninstall.exe, uninstall.dat, readme.txt, sample.exe\n\n");
    printf("Starting \"%s\\uninstall.exe\" as a user would...\n\n", product.c_str());
    // Each box is shown as the user meets it, with the temporary folder as
    // it is at that moment: the copy runs from there.
    RunOutcome run = RunAndWatch("\"" + product + "\\uninstall.exe\"", [](const SeenBox& box) {
        printf("Message box [%s]\n  %s\n", box.Title.c_str(), box.Text.c_str());
        std::string buttons;
        for (const std::string& b : box.Buttons) buttons += " [" + b + "]";
        printf("  buttons:%s; the demo answers %s\n", buttons.c_str(),
               box.Buttons.empty() ? "OK" : box.Buttons[0].c_str());
        printf("  temporary folder meanwhile:");
        for (const std::string& name : TemporaryCopies()) printf(" %s", name.c_str());
        printf("\n\n");
        return 0;
    });

    printf("What the user saw and what ran:\n%s\n", run.Describe().c_str());
    printf("Temporary folder %s after the run (the hidden batch file deleted the copy\n"
           "and itself once the copy had ended):\n",
           TemporaryFolder().c_str());
    std::vector<std::string> left = TemporaryCopies();
    for (const std::string& name : left) printf("  %s\n", name.c_str());
    if (left.empty()) printf("  no _Uninstall_ file\n");
    printf("\nProduct folder after the run:\n");
    for (const char* name : {"uninstall.exe", "uninstall.dat", "readme.txt", "sample.exe"}) {
        printf("  %-14s %s\n", name, FileExists(product + "\\" + name) ? "present" : "removed");
    }
    return run.TimedOut ? 1 : 0;
}
