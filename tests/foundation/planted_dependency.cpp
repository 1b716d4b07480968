// A library that a module in the system directory imports, built twice under one name: the copy
// the test puts in the system directory, and a planted copy beside the test program. Each tells
// which copy it is.
#include <windows.h>

extern "C" __declspec(dllexport) int QuenbrelDependencyOrigin() {
    return QUENBREL_DEPENDENCY_ORIGIN;
}
