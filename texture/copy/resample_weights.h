// The weight lists of the LINEAR and TRIANGLE resampling filters along one axis. Built once per
// copy and axis; platform-free.
#pragma once

#include "gfx/platform_types.h"

#include <memory>

// LINEAR: for each destination index, two source indices and their weights.
struct LinearWeight {
    UINT index[2];
    float weight[2];
};

// For `destSize` destination indices over `sourceSize` source indices (both above 0). `wrap`
// (the axis's MIRROR bit is absent) takes neighbours beyond the ends from the other end. Null
// when memory runs out.
std::unique_ptr<LinearWeight[]> BuildLinearWeights(UINT destSize, UINT sourceSize, bool wrap);

// TRIANGLE: for each source index, the destination cells its tent reaches and the weight it
// gives each. The entries of all source indices lie in one block, source index by source index.
struct TriangleEntry {
    UINT cell;
    float weight;
};

class TriangleWeights {
  public:
    // Empty until built.
    TriangleWeights() = default;

    // False when memory runs out. Both sizes above 0.
    bool Build(UINT sourceSize, UINT destSize, bool wrap);

    const TriangleEntry* Begin(UINT source) const { return entries_.get() + starts_[source]; }
    const TriangleEntry* End(UINT source) const { return entries_.get() + starts_[source + 1]; }
    UINT SourceSize() const { return sourceSize_; }
    UINT DestSize() const { return destSize_; }
    // Entries over all source indices.
    UINT TotalEntries() const { return sourceSize_ ? starts_[sourceSize_] : 0; }

  private:
    std::unique_ptr<TriangleEntry[]> entries_;
    std::unique_ptr<UINT[]> starts_;
    UINT sourceSize_ = 0;
    UINT destSize_ = 0;
};
