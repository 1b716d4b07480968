// A module that imports the planted dependency by name, as the runtime imports its own libraries;
// the test puts it in the system directory and loads it as the runtime is loaded.
#include <windows.h>

extern "C" __declspec(dllimport) int QuenbrelDependencyOrigin();

extern "C" __declspec(dllexport) int WINAPI DependencyOrigin() {
    return QuenbrelDependencyOrigin();
}
