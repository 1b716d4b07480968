// The SSE family (33 slots). Compiled with SSE but not SSE2 enabled on 32-bit x86, so it runs on
// every processor that reports SSE. Lanes move with shufps.
#include "math/sse_family.h"

#include "math/simd_kernels.h"

namespace mathlib {

namespace {

// SseIsa gives SimdKernels its one lane-moving operation. With v as both operands, _mm_shuffle_ps
// picks each output lane from v by two bits of imm, so a single register can be permuted using
// only SSE instructions.
struct SseIsa {
    template <int imm> static __m128 Shuffle(__m128 v) { return _mm_shuffle_ps(v, v, imm); }
};

using Sse = SimdKernels<SseIsa>;

} // namespace

// Fills the 16 slots that InstallSse2Family also uses. It calls this first and then overwrites its
// own slots, so these entries come from the Sse kernels in both families.
void InstallSseSharedSlots(MathTable* table) {
    table->Vec2Transform = Sse::Vec2Transform;
    table->Vec2TransformNormal = Sse::Vec2TransformNormal;
    table->Vec4Normalize = Sse::Vec4Normalize;
    table->Vec2TransformCoord = Sse::Vec2TransformCoord;
    table->Vec2Hermite = Sse::Vec2Hermite;
    table->QuaternionMultiply = Sse::QuaternionMultiply;
    table->QuaternionNormalize = Sse::QuaternionNormalize;
    table->PlaneIntersectLine = Sse::PlaneIntersectLine;
    table->Vec2CatmullRom = Sse::Vec2CatmullRom;
    table->Vec2BaryCentric = Sse::Vec2BaryCentric;
    table->Vec3Hermite = Sse::Vec3Hermite;
    table->Vec3CatmullRom = Sse::Vec3CatmullRom;
    table->Vec3BaryCentric = Sse::Vec3BaryCentric;
    table->Vec4Hermite = Sse::Vec4Hermite;
    table->Vec4CatmullRom = Sse::Vec4CatmullRom;
    table->Vec4BaryCentric = Sse::Vec4BaryCentric;
}

// The shared slots go first and the 17 own slots follow, 33 in all. A later assignment wins, so
// this order decides nothing only because none of these slots overlap.
void InstallSseFamily(MathTable* table) {
    InstallSseSharedSlots(table);
    table->Vec3Transform = Sse::Vec3Transform;
    table->Vec4Transform = Sse::Vec4Transform;
    table->MatrixMultiply = Sse::MatrixMultiply;
    table->MatrixMultiplyTranspose = Sse::MatrixMultiplyTranspose;
    table->Vec3TransformNormal = Sse::Vec3TransformNormal;
    table->Vec3Normalize = Sse::Vec3Normalize;
    table->Vec3TransformCoord = Sse::Vec3TransformCoord;
    table->MatrixDeterminant = Sse::MatrixDeterminant;
    table->PlaneFromPoints = Sse::PlaneFromPoints;
    table->Vec4Cross = Sse::Vec4Cross;
    table->MatrixInverse = Sse::MatrixInverse;
    table->PlaneNormalize = Sse::PlaneNormalize;
    table->QuaternionRotationMatrix = Sse::QuaternionRotationMatrix;
    table->QuaternionRotationYawPitchRoll = Sse::QuaternionRotationYawPitchRoll;
    table->MatrixShadow = Sse::MatrixShadow;
    table->MatrixReflect = Sse::MatrixReflect;
    // Only this family fills this slot. InstallSse2Family skips it, so after that family installs,
    // the slot keeps whatever the table held before.
    table->QuaternionInverse = Sse::QuaternionInverse;
}

} // namespace mathlib
