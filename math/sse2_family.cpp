// The SSE2 family (34 slots): the SSE family's implementations for slots 0, 5, 8, 9, 17, 19, 20,
// 22 and 47 to 54, and its own for the rest, which move lanes with the SSE2 integer shuffle
// (pshufd, one instruction for any lane order of one register). It also takes the x and y
// rotations and leaves the quaternion inverse to the portable code.
#include "math/sse_family.h"

#include "math/simd_kernels.h"

#include <emmintrin.h>

namespace mathlib {

namespace {

struct Sse2Isa {
    template <int imm> static __m128 Shuffle(__m128 v) {
        return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), imm));
    }
};

using Sse2 = SimdKernels<Sse2Isa>;

} // namespace

void InstallSse2Family(MathTable* table) {
    InstallSseSharedSlots(table);
    table->Vec3Transform = Sse2::Vec3Transform;
    table->Vec4Transform = Sse2::Vec4Transform;
    table->MatrixMultiply = Sse2::MatrixMultiply;
    table->MatrixMultiplyTranspose = Sse2::MatrixMultiplyTranspose;
    table->Vec3TransformNormal = Sse2::Vec3TransformNormal;
    table->Vec3Normalize = Sse2::Vec3Normalize;
    table->Vec3TransformCoord = Sse2::Vec3TransformCoord;
    table->MatrixDeterminant = Sse2::MatrixDeterminant;
    table->PlaneFromPoints = Sse2::PlaneFromPoints;
    table->Vec4Cross = Sse2::Vec4Cross;
    table->MatrixInverse = Sse2::MatrixInverse;
    table->PlaneNormalize = Sse2::PlaneNormalize;
    table->QuaternionRotationMatrix = Sse2::QuaternionRotationMatrix;
    table->QuaternionRotationYawPitchRoll = Sse2::QuaternionRotationYawPitchRoll;
    table->MatrixShadow = Sse2::MatrixShadow;
    table->MatrixReflect = Sse2::MatrixReflect;
    table->MatrixRotationX = Sse2::MatrixRotationX;
    table->MatrixRotationY = Sse2::MatrixRotationY;
}

} // namespace mathlib
