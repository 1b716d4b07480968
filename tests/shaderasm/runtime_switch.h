// Windows test helpers around the runtime choice: the machine's "LoadDebugRuntime" switch, set
// for one test and put back afterwards, and the stand-in debug runtime, which lives in the
// "standin" folder beside the tests so that only the tests that load it can find it.
#pragma once

#include <gtest/gtest.h>

#include "tests/shaderasm/standin_runtime.h"

class RuntimeSwitch : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Stores the switch with the given type and bytes.
    void Set(DWORD type, const void* data, DWORD size);
    void Remove();

  private:
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD savedType_ = 0;
    BYTE saved_[64] = {};
    DWORD savedSize_ = 0;
};

// Loads standin\d3d8d.dll from beside the test executable; null when it is not there.
HMODULE LoadStandInRuntime();

// The stand-in's record of its calls, when it is loaded; else null.
const StandInCall* StandInCalls();
