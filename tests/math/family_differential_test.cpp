// Every slot of every processor family this machine can run, against the portable slot, on many
// random inputs and again with the result aliasing each input of its own type.
//
// The bound held: each output component of a family lies within 64 float steps of 1 (64 x 2^-23)
// of the portable result, relative to max(1, |portable result|), for inputs of the shapes made
// here (vectors and quaternions within [-0.5, 0.5]^n, matrices with off-diagonal entries in
// [-1, 1] and diagonal entries of magnitude 3 to 4 with random signs, so that inverses and
// projective divisions stay well conditioned).
#include "math/math_table.h"
#include "math/math_variants.h"
#include "math/processor_features.h"

#include "tests/math/math_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using mathlib::MathTable;
using mathlib::PortableMathTable;

// 64 x 2^-23 = 2^-17, about 7.6e-6. Through Close, a portable result of 0.5 allows a difference of
// 7.6e-6, and a portable result of 1000 allows 7.6e-3.
constexpr double kRelativeBound = 64.0 * FLT_EPSILON;
// The number of random argument sets per slot; each set runs unaliased and once for every alias
// candidate.
constexpr int kRandomCalls = 400;

// Sixteen floats hold a D3DXMATRIX. The 16-byte alignment puts every parameter on the boundary
// that aligned SSE loads need.
struct Buffer {
    alignas(16) float data[16];
};

// Maps a pointer parameter type to its plain pointee, e.g. const D3DXVECTOR3* to D3DXVECTOR3, so
// output and input types can be matched.
template <class T> using Pointee = std::remove_const_t<std::remove_pointer_t<T>>;

// Random contents for one parameter of type T.
template <class T> void Fill(Buffer& b, mathtest::Random& random) {
    // Non-const pointer (output) buffers and any floats past a parameter's size keep the -7
    // sentinel. Every float of every buffer is later compared, so a write outside the output shows
    // up.
    for (float& f : b.data) {
        f = -7.0f; // sentinel for output buffers and unused floats
    }
    // A FLOAT argument is passed by value from data[0].
    if constexpr (std::is_same_v<T, FLOAT>) {
        b.data[0] = random.Uniform(0.0f, 1.0f);
    } else if constexpr (std::is_pointer_v<T> && std::is_const_v<std::remove_pointer_t<T>>) {
        using V = Pointee<T>;
        if constexpr (std::is_same_v<V, D3DXMATRIX>) {
            for (int i = 0; i < 16; ++i) {
                // True for indices 0, 5, 10 and 15. Each row's three off-diagonal entries total at
                // most 3 in magnitude against a diagonal of at least 3.
                bool diagonal = i / 4 == i % 4;
                // The low bit of the next random word picks the sign.
                float sign = random.Next() & 1 ? 1.0f : -1.0f;
                b.data[i] =
                    diagonal ? sign * random.Uniform(3.0f, 4.0f) : random.Uniform(-1.0f, 1.0f);
            }
        } else if constexpr (std::is_same_v<V, D3DVIEWPORT8>) {
            // A fixed viewport, the same on every call: X 10, Y 20, 640 by 480, depth 0 to 1. Its
            // 24 bytes are copied over the first six floats.
            const D3DVIEWPORT8 viewport = {10, 20, 640, 480, 0.0f, 1.0f};
            std::memcpy(b.data, &viewport, sizeof(viewport));
        } else {
            // Any other const input gets each of its floats uniformly in [-0.5, 0.5].
            for (size_t i = 0; i < sizeof(V) / sizeof(float); ++i) {
                b.data[i] = random.Uniform(-0.5f, 0.5f);
            }
        }
    }
}

// Pointer arguments point into the buffer itself, so the callee reads and writes that buffer in
// place.
template <class T> T ArgumentFrom(Buffer& b) {
    if constexpr (std::is_same_v<T, FLOAT>) {
        return b.data[0];
    } else {
        return reinterpret_cast<T>(b.data);
    }
}

// A NaN matches only another NaN. Otherwise the difference must lie within the bound times max(1,
// |portable|), which is absolute near zero and relative for larger results.
bool Close(float variant, float portable) {
    if (std::isnan(variant) || std::isnan(portable)) {
        return std::isnan(variant) && std::isnan(portable);
    }
    double scale = std::fmax(1.0, std::fabs(double(portable)));
    return std::fabs(double(variant) - double(portable)) <= kRelativeBound * scale;
}

// Checks one slot signature R(A...), where each parameter gets its own Buffer.
template <class R, class... A> struct SlotCheck {
    using Fn = R(WINAPI*)(A...);
    static constexpr size_t kCount = sizeof...(A);

    // Calls fn on its own copy of the buffers; parameter 0 is replaced by buffer alias when
    // alias is not 0. Returns the buffers after the call and a description of the result.
    template <size_t... I>
    static std::vector<Buffer> Call(Fn fn, std::vector<Buffer> buffers, size_t alias,
                                    double* scalarResult, int* pointerResult,
                                    std::index_sequence<I...>) {
        // The index and the type arrive as tag objects so that i is a compile-time constant. When
        // alias is set, parameter 0 points at that input's buffer, and buffer 0 goes unused.
        auto argument = [&](auto index, auto tag) {
            using T = typename decltype(tag)::type;
            constexpr size_t i = decltype(index)::value;
            return ArgumentFrom<T>(buffers[i == 0 && alias != 0 ? alias : i]);
        };
        if constexpr (std::is_void_v<R>) {
            fn(argument(std::integral_constant<size_t, I>{}, std::common_type<A>{})...);
        } else {
            // A pointer result is recorded as the index of the buffer it points at, or -1 for
            // none. The two calls being compared work on different copies, so only indices can be
            // compared, not addresses.
            R r = fn(argument(std::integral_constant<size_t, I>{}, std::common_type<A>{})...);
            if constexpr (std::is_same_v<R, FLOAT>) {
                *scalarResult = r;
            } else {
                *pointerResult = -1;
                for (size_t i = 0; i < buffers.size(); ++i) {
                    if (static_cast<const void*>(r) == buffers[i].data) {
                        *pointerResult = int(i);
                    }
                }
            }
        }
        // buffers is a by-value copy, so the caller's inputs stay untouched for the next call.
        return buffers;
    }

    // Parameters whose buffer may stand in for the result: same type as parameter 0, made const.
    template <size_t... I> static std::vector<size_t> AliasCandidates(std::index_sequence<I...>) {
        // A parameter qualifies if it is a pointer, is not parameter 0's exact type (so it is the
        // const form) and has the same pointee. For (D3DXVECTOR3*, const D3DXVECTOR3*), the result
        // is {1}.
        std::vector<size_t> out;
        using First = std::tuple_element_t<0, std::tuple<A...>>;
        (void)std::initializer_list<int>{(std::is_pointer_v<A> && !std::is_same_v<A, First> &&
                                                  std::is_same_v<Pointee<A>, Pointee<First>> &&
                                                  I > 0
                                              ? (out.push_back(I), 0)
                                              : 0)...};
        return out;
    }

    // The result written over an input must be the result written to a separate buffer, with
    // every other buffer as it was: the operation reads all its inputs before it writes.
    static std::string CheckAliasing(Fn fn, mathtest::Random& random) {
        const auto indices = std::index_sequence_for<A...>{};
        using Out = Pointee<std::tuple_element_t<0, std::tuple<A...>>>;
        // Only the output type's floats are compared for the result, e.g. 3 for a D3DXVECTOR3.
        constexpr size_t kOutFloats = sizeof(Out) / sizeof(float);
        for (int call = 0; call < kRandomCalls; ++call) {
            std::vector<Buffer> inputs(kCount);
            size_t i = 0;
            (void)std::initializer_list<int>{(Fill<A>(inputs[i++], random), 0)...};
            double scalar = 0;
            int plainPointer = -2;
            const auto plain = Call(fn, inputs, 0, &scalar, &plainPointer, indices);
            for (size_t alias : AliasCandidates(indices)) {
                int aliasedPointer = -2;
                const auto aliased = Call(fn, inputs, alias, &scalar, &aliasedPointer, indices);
                std::ostringstream where;
                where << "call " << call << ", result aliasing parameter " << alias;
                // The unaliased call returning buffer 0 must correspond to the aliased call
                // returning the alias buffer; two results outside the buffers also agree.
                if ((plainPointer == 0) != (aliasedPointer == int(alias))) {
                    return where.str() + ": result pointer";
                }
                // The comparison is bitwise, not Close: both calls run the same function on the
                // same values.
                if (std::memcmp(aliased[alias].data, plain[0].data, kOutFloats * sizeof(float))) {
                    return where.str() + ": result differs from the separate result";
                }
                // Buffer 0 is skipped because the aliased call never passes it.
                for (size_t b = 1; b < kCount; ++b) {
                    if (b != alias && std::memcmp(aliased[b].data, plain[b].data, sizeof(Buffer))) {
                        where << ": buffer " << b << " changed";
                        return where.str();
                    }
                }
            }
        }
        // An empty string means the check passed; otherwise the string describes the first
        // failure, which the caller prints.
        return std::string();
    }

    static std::string Compare(Fn portable, Fn variant, mathtest::Random& random) {
        const auto indices = std::index_sequence_for<A...>{};
        // Alias 0 is the unaliased call, which always runs first.
        std::vector<size_t> aliases = {0};
        for (size_t a : AliasCandidates(indices)) {
            aliases.push_back(a);
        }
        for (int call = 0; call < kRandomCalls; ++call) {
            std::vector<Buffer> inputs(kCount);
            size_t i = 0;
            (void)std::initializer_list<int>{(Fill<A>(inputs[i++], random), 0)...};
            for (size_t alias : aliases) {
                double portableScalar = 0, variantScalar = 0;
                int portablePointer = -2, variantPointer = -2;
                // Portable and variant each run on their own copy of the same inputs with the same
                // aliasing.
                auto expected =
                    Call(portable, inputs, alias, &portableScalar, &portablePointer, indices);
                auto actual =
                    Call(variant, inputs, alias, &variantScalar, &variantPointer, indices);
                std::ostringstream where;
                where << "call " << call << ", result aliasing parameter " << alias;
                if (portablePointer != variantPointer) {
                    return where.str() + ": different result pointer";
                }
                // For results that are not FLOAT, both scalars stay 0, so this check passes.
                if (!Close(float(variantScalar), float(portableScalar))) {
                    where << ": result " << variantScalar << " vs " << portableScalar;
                    return where.str();
                }
                // All 16 floats of every buffer are compared, inputs and sentinels included, so a
                // family that writes past its output or into an input fails.
                for (size_t b = 0; b < expected.size(); ++b) {
                    for (int f = 0; f < 16; ++f) {
                        if (!Close(actual[b].data[f], expected[b].data[f])) {
                            where << ": buffer " << b << " float " << f << " is "
                                  << actual[b].data[f] << ", portable " << expected[b].data[f];
                            return where.str();
                        }
                    }
                }
            }
        }
        return std::string();
    }
};

// Deduces R and A from the slot's pointer type, so the macro-made lambdas never spell out a
// signature.
template <class R, class... A>
std::string CompareSlot(R(WINAPI* portable)(A...), R(WINAPI* variant)(A...),
                        mathtest::Random& random) {
    return SlotCheck<R, A...>::Compare(portable, variant, random);
}

template <class R, class... A>
std::string CheckSlotAliasing(R(WINAPI* fn)(A...), mathtest::Random& random) {
    return SlotCheck<R, A...>::CheckAliasing(fn, random);
}

// One checker per slot, in slot order.
using SlotChecker = std::string (*)(const MathTable& family, mathtest::Random& random);
// QUENBREL_MATH_OPERATIONS expands the macro once per operation in slot order. Each captureless
// lambda converts to a SlotChecker, and the array is indexed by slot number.
const SlotChecker kSlotCheckers[] = {
#define QUENBREL_CHECKER(slot, name, ret, params, args)                                            \
    [](const MathTable& family, mathtest::Random& random) {                                        \
        return CompareSlot(PortableMathTable.name, family.name, random);                           \
    },
    QUENBREL_MATH_OPERATIONS(QUENBREL_CHECKER)
#undef QUENBREL_CHECKER
};
// An operation added without a matching entry stops the build here.
static_assert(sizeof(kSlotCheckers) / sizeof(kSlotCheckers[0]) == mathlib::kMathSlots,
              "one checker per slot");

// The same for aliasing, on one table.
using AliasingChecker = std::string (*)(const MathTable& family, mathtest::Random& random);
// This table checks one table's functions against themselves, unaliased and aliased, rather than
// against the portable code.
const AliasingChecker kAliasingCheckers[] = {
#define QUENBREL_ALIASING_CHECKER(slot, name, ret, params, args)                                   \
    [](const MathTable& family, mathtest::Random& random) {                                        \
        return CheckSlotAliasing(family.name, random);                                             \
    },
    QUENBREL_MATH_OPERATIONS(QUENBREL_ALIASING_CHECKER)
#undef QUENBREL_ALIASING_CHECKER
};
static_assert(sizeof(kAliasingCheckers) / sizeof(kAliasingCheckers[0]) == mathlib::kMathSlots,
              "one aliasing checker per slot");

// install overwrites its own slots in a table. slots lists, in ascending order, the slots it is
// expected to replace.
struct Family {
    const char* name;
    void (*install)(MathTable*);
    int requiredFeature; // 0: runs everywhere this library builds
    std::vector<int> slots;
};

// Inclusive at both ends: Range(16, 22) gives seven slots.
std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) {
        r.push_back(i);
    }
    return r;
}

// Concatenates in the order given, so the parts must run upwards to match ReplacedSlots.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> r;
    for (const auto& p : parts) {
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

// Built once on first use. Running the SSE list through Range and Join gives 33 slots.
const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"x87", mathlib::InstallX87Family, 0, Range(0, 7)},
        {"SSE", mathlib::InstallSseFamily, kFeatureSse,
         Join({Range(0, 11), {13}, Range(16, 22), {24, 25, 27, 28, 44}, Range(47, 54)})},
        {"SSE2", mathlib::InstallSse2Family, kFeatureSse2,
         Join({Range(0, 11), {13}, Range(16, 22), {24, 25, 27, 28, 30, 31}, Range(47, 54)})},
    };
    return families;
}

// Gives the ascending slots whose function differs from the portable one. A slot set back to the
// portable function does not count.
std::vector<int> ReplacedSlots(const MathTable& table) {
    std::vector<int> slots;
    for (int s = 0; s < mathlib::kMathSlots; ++s) {
        if (mathlib::SlotAddress(table, s) != mathlib::SlotAddress(PortableMathTable, s)) {
            slots.push_back(s);
        }
    }
    return slots;
}

class FamilyTest : public ::testing::TestWithParam<Family> {};

TEST_P(FamilyTest, ReplacesExactlyItsOwnSlots) {
    // Starting from the portable table makes every difference the install's own doing.
    MathTable table = PortableMathTable;
    GetParam().install(&table);
    EXPECT_EQ(ReplacedSlots(table), GetParam().slots);
}

TEST_P(FamilyTest, EverySlotAgreesWithThePortableCode) {
    const Family& family = GetParam();
    // A family whose processor feature is missing is skipped, while x87, with feature 0, always
    // runs.
    if (family.requiredFeature != 0 && !IsProcessorFeatureAvailable(family.requiredFeature)) {
        GTEST_SKIP() << family.name << " does not run on this processor";
    }
    MathTable table = PortableMathTable;
    family.install(&table);
    // A fixed seed makes failures repeat. One generator serves all slots, so each slot's inputs
    // depend on the slots checked before it.
    mathtest::Random random(2024);
    for (int slot : family.slots) {
        std::string failure = kSlotCheckers[slot](table, random);
        EXPECT_EQ(failure, "") << family.name << " slot " << slot;
    }
}

// Vectors whose squared length lies around the smallest normal float (2^-126), where the rule
// turns from scaling to the zero vector: components of magnitude up to 2^-56 ... 2^-70, and the
// two vectors on either side of the boundary. Planes keep a d of ordinary size.
template <class V>
std::string CompareTinyNormalize(V*(WINAPI* portable)(V*, const V*),
                                 V*(WINAPI* variant)(V*, const V*), mathtest::Random& random) {
    constexpr int kFloats = sizeof(V) / sizeof(float);
    // For a plane only a, b and c are made tiny; d keeps an ordinary size.
    constexpr int kScaled = std::is_same_v<V, D3DXPLANE> ? 3 : kFloats;
    std::vector<std::array<float, kFloats>> inputs;
    inputs.push_back({});
    // 2^-63 squared is exactly 2^-126, the smallest normal float.
    inputs.back()[0] = std::ldexp(1.0f, -63); // squared length exactly 2^-126: zero vector
    inputs.push_back({});
    // (1 + 2^-23) x 2^-63 squared is just above 2^-126.
    inputs.back()[0] = std::ldexp(1.0f + FLT_EPSILON, -63); // just above: scaled
    for (int call = 0; call < kRandomCalls; ++call) {
        std::array<float, kFloats> in;
        // The exponent runs from -56 to -70. Four components up to 2^-70 square to at most 2^-138,
        // and up to 2^-56 to at most 2^-110, so the inputs straddle 2^-126.
        const int exponent = -56 - int(random.Next() % 15);
        for (int i = 0; i < kFloats; ++i) {
            in[i] = i < kScaled ? std::ldexp(random.Uniform(-1.0f, 1.0f), exponent)
                                : random.Uniform(-0.5f, 0.5f);
        }
        inputs.push_back(in);
    }
    for (const auto& in : inputs) {
        V source, expected, actual;
        std::memcpy(&source, in.data(), sizeof(V));
        portable(&expected, &source);
        variant(&actual, &source);
        const float* e = reinterpret_cast<const float*>(&expected);
        const float* a = reinterpret_cast<const float*>(&actual);
        for (int i = 0; i < kFloats; ++i) {
            // The zero vector is exact: a tiny copy or a tiny rest of it is a different case.
            if ((e[i] == 0.0f) != (a[i] == 0.0f) || !Close(a[i], e[i])) {
                std::ostringstream where;
                where << "input component 0 " << std::hexfloat << in[0] << ": float " << i << " is "
                      << a[i] << ", portable " << e[i];
                return where.str();
            }
        }
    }
    return std::string();
}

TEST_P(FamilyTest, NormalisationsAgreeOnTinyVectors) {
    const Family& family = GetParam();
    if (family.requiredFeature != 0 && !IsProcessorFeatureAvailable(family.requiredFeature)) {
        GTEST_SKIP() << family.name << " does not run on this processor";
    }
    MathTable table = PortableMathTable;
    family.install(&table);
    mathtest::Random random(7);
    const MathTable& p = PortableMathTable;
    EXPECT_EQ(CompareTinyNormalize(p.Vec2Normalize, table.Vec2Normalize, random), "");
    EXPECT_EQ(CompareTinyNormalize(p.Vec3Normalize, table.Vec3Normalize, random), "");
    EXPECT_EQ(CompareTinyNormalize(p.Vec4Normalize, table.Vec4Normalize, random), "");
    EXPECT_EQ(CompareTinyNormalize(p.QuaternionNormalize, table.QuaternionNormalize, random), "");
    EXPECT_EQ(CompareTinyNormalize(p.PlaneNormalize, table.PlaneNormalize, random), "");
}

// Every portable operation, and every slot of every family, gives the same result when it
// writes over one of its inputs.
TEST(Aliasing, EveryOperationOfEveryFamilyReadsBeforeItWrites) {
    // Each table is a copy: the portable one, then one per family this processor can run.
    std::vector<std::pair<const char*, MathTable>> tables = {{"portable", PortableMathTable}};
    for (const Family& family : Families()) {
        if (family.requiredFeature == 0 || IsProcessorFeatureAvailable(family.requiredFeature)) {
            MathTable table = PortableMathTable;
            family.install(&table);
            tables.emplace_back(family.name, table);
        }
    }
    mathtest::Random random(99);
    for (const auto& [name, table] : tables) {
        for (int slot = 0; slot < mathlib::kMathSlots; ++slot) {
            // Every slot is checked, including those a family leaves portable, so each portable
            // operation is checked once per table.
            EXPECT_EQ(kAliasingCheckers[slot](table, random), "") << name << " slot " << slot;
        }
    }
}

// The test names take the family names x87, SSE and SSE2.
INSTANTIATE_TEST_SUITE_P(Families, FamilyTest, ::testing::ValuesIn(Families()),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.name);
                         });

// The SSE2 family shares these slots with the SSE family: the same function, not a copy.
TEST(Sse2Family, ReusesTheSseImplementationsOfTheSharedSlots) {
    MathTable sse = PortableMathTable, sse2 = PortableMathTable;
    mathlib::InstallSseFamily(&sse);
    mathlib::InstallSse2Family(&sse2);
    // The slots where SSE2 installs the same function as SSE.
    const std::vector<int> shared = Join({{0, 5, 8, 9, 17, 19, 20, 22}, Range(47, 54)});
    // These are the slots both families replace. Each slot must hold the same address exactly when
    // it is in the shared list; every other slot must differ.
    for (int s : Join({Range(0, 11), {13}, Range(16, 22), {24, 25, 27, 28}, Range(47, 54)})) {
        bool same = mathlib::SlotAddress(sse, s) == mathlib::SlotAddress(sse2, s);
        bool isShared = std::find(shared.begin(), shared.end(), s) != shared.end();
        EXPECT_EQ(same, isShared) << "slot " << s;
    }
}

} // namespace
