// Processor capability queries for the math families and the texture loader's MMX paths, and the
// read-only switches under HKEY_LOCAL_MACHINE "Software\Microsoft\Direct3D" that turn them off.
#pragma once

#include "gfx/platform_types.h"

// Feature numbers of IsProcessorFeatureAvailable (the platform's PF_ values).
constexpr int kFeatureSse = 6;   // PF_XMMI_INSTRUCTIONS_AVAILABLE
constexpr int kFeature3DNow = 7; // PF_3DNOW_INSTRUCTIONS_AVAILABLE
constexpr int kFeatureSse2 = 10; // PF_XMMI64_INSTRUCTIONS_AVAILABLE

// True when the system and the processor both support the feature (6, 7 or 10).
bool IsProcessorFeatureAvailable(int feature);

// True when the processor has MMX and "DisableMMX" is not set to a non-zero REG_DWORD. The
// switch is looked up on every call, the processor only once; after the switch has answered
// false once, the answer stays false for the life of the process.
bool HasMmx();

// True when the processor has AVX2 and the system saves the AVX registers (OSXSAVE, with the
// SSE and AVX states enabled in XCR0). Read once.
bool HasAvx2();

// True when the processor has AVX-512 F and BW and the system saves all of their registers (the
// opmask and both halves of the 512-bit state enabled in XCR0 besides SSE and AVX). Read once.
bool HasAvx512Bw();

// True when the machine's Direct3D key holds name as a REG_DWORD, whose value lands in *value.
// Anything else (no key, no value, another type, another size) is false. Off Windows: false.
bool ReadDirect3DSwitch(const char* name, DWORD* value);

// Platform identifiers of the version query (the platform's VER_PLATFORM_ values).
constexpr DWORD kPlatformWin32s = 0;
constexpr DWORD kPlatformWindows = 1; // Windows 95, 98, Me
constexpr DWORD kPlatformNt = 2;

// Everything the feature rules look at: the version query's answer and the processor's CPUID
// words. Production fills it from the system; tests describe any machine they like.
struct ProcessorDescription {
    bool versionQueryFailed;
    DWORD platformId;
    DWORD majorVersion;
    DWORD minorVersion;
    DWORD buildNumber;
    DWORD maxStandardLeaf; // 0: no CPUID, or a processor that reports no leaf 1
    DWORD leaf1Edx;
    DWORD maxExtendedLeaf;
    DWORD extendedLeaf1Edx;
    // The system's own answer on NT (IsProcessorFeaturePresent).
    bool (*systemFeaturePresent)(int feature);
};

// The rules of IsProcessorFeatureAvailable applied to a description.
bool ProcessorFeatureFromDescription(const ProcessorDescription& description, int feature);

// This machine.
ProcessorDescription DescribeThisProcessor();

// Fills the CPUID words of `description` from this processor.
void ReadProcessorWords(ProcessorDescription* description);
