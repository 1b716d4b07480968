// The matrix stack: creation, reference counting, QueryInterface, growth past the first 16
// levels, popping at the bottom, alignment of every level, failed growth, and each operation
// against a product computed here.
#include "math/matrix_stack.h"

#include "math/aligned_matrices.h"
#include "tests/math/math_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using mathtest::Identity;

// Each test gets a fresh stack from D3DXCreateMatrixStack with flags 0. TearDown first resets the
// raw allocator, so a test that installed FailingAllocator cannot make later tests fail. It then
// expects Release to return 0, which catches any reference a test added and did not give back.
class MatrixStackTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(D3DXCreateMatrixStack(0, &stack_), S_OK); }
    void TearDown() override {
        mathlib::SetRawAllocatorForTesting(nullptr);
        if (stack_) {
            EXPECT_EQ(stack_->Release(), 0u);
        }
    }
    // Holds the one reference that SetUp obtains and TearDown releases; it stays null if creation
    // fails.
    ID3DXMatrixStack* stack_ = nullptr;
};

// The offset goes in the fourth row, the row-vector convention this library uses. For example,
// Translation(1, 2, 3) has (1, 2, 3, 1) as its last row.
D3DXMATRIX Translation(float x, float y, float z) {
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

// The stack is expected to keep every level on a 16-byte boundary.
bool IsAligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

// Refuses every request, so the tests can reach the out-of-memory paths of creation and growth.
void* FailingAllocator(size_t) {
    return nullptr;
}

TEST(MatrixStackCreate, NullResultPointerIsAnInvalidCall) {
    EXPECT_EQ(D3DXCreateMatrixStack(0, nullptr), D3DERR_INVALIDCALL);
}

// The value 0x1234 is not null and is no real stack. Finding it unchanged after the call shows
// that a failed create writes nothing to the caller's pointer.
TEST(MatrixStackCreate, FailedArrayAllocationReportsOutOfMemoryAndLeavesResultAlone) {
    mathlib::SetRawAllocatorForTesting(FailingAllocator);
    auto* untouched = reinterpret_cast<ID3DXMatrixStack*>(uintptr_t{0x1234});
    ID3DXMatrixStack* stack = untouched;
    EXPECT_EQ(D3DXCreateMatrixStack(0, &stack), E_OUTOFMEMORY);
    EXPECT_EQ(stack, untouched);
    // Reset here by hand, because this plain TEST has no fixture TearDown to do it.
    mathlib::SetRawAllocatorForTesting(nullptr);
}

TEST_F(MatrixStackTest, StartsAsOneAlignedIdentityLevelWithOneReference) {
    EXPECT_EQ(*stack_->GetTop(), Identity());
    EXPECT_TRUE(IsAligned(stack_->GetTop()));
    // AddRef returning 2 proves the count starts at exactly one after creation.
    EXPECT_EQ(stack_->AddRef(), 2u);
    EXPECT_EQ(stack_->Release(), 1u);
}

TEST_F(MatrixStackTest, QueryInterfaceAnswers) {
    const GUID kOther = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const GUID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {&IID_IUnknown, S_OK}, {&IID_ID3DXMatrixStack, S_OK}, {&kOther, E_NOINTERFACE}};
    for (const Case& c : cases) {
        // Each case starts from a non-null value, so a failed lookup must actively write null
        // rather than leave the pointer as it was.
        void* object = reinterpret_cast<void*>(uintptr_t{0x1234});
        EXPECT_EQ(stack_->QueryInterface(*c.iid, &object), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(object, static_cast<void*>(stack_));
            // QueryInterface added one reference: this AddRef makes 3, the two Releases 1.
            EXPECT_EQ(stack_->AddRef(), 3u);
            stack_->Release();
            EXPECT_EQ(stack_->Release(), 1u);
        } else {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(stack_->AddRef(), 2u);
            EXPECT_EQ(stack_->Release(), 1u);
        }
    }
    // A null output pointer is rejected with D3DERR_INVALIDCALL instead of being written through.
    EXPECT_EQ(stack_->QueryInterface(IID_IUnknown, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(MatrixStackTest, InterfaceIdentifierIsThePublishedOne) {
    // The identifier is written out here byte by byte, so any change to the header's definition
    // fails this comparison.
    const GUID expected = {
        0xE3357330, 0xCC5E, 0x11D2, {0xA4, 0x34, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
    EXPECT_TRUE(IsEqualGUID(IID_ID3DXMatrixStack, expected));
}

// Level n holds a translation by (n, 2n, 3n); 40 levels take the array through two doublings.
TEST_F(MatrixStackTest, PushGrowsPastSixteenLevelsAndKeepsEveryLevelAligned) {
    // The bottom level plus 40 pushes make 41 levels. That is more than 32, so an array that
    // starts at 16 and doubles must grow twice.
    constexpr int kLevels = 40;
    for (int level = 1; level <= kLevels; ++level) {
        ASSERT_EQ(stack_->Push(), S_OK);
        // The new level starts as a copy of the one below.
        EXPECT_EQ(*stack_->GetTop(),
                  Translation(float(level - 1), float(2 * (level - 1)), float(3 * (level - 1))))
            << "level " << level;
        // Translations commute, so adding (1, 2, 3) on each level gives level n the offset (n, 2n,
        // 3n) whichever side the factor is applied on.
        ASSERT_EQ(stack_->Translate(1.0f, 2.0f, 3.0f), S_OK);
        EXPECT_TRUE(IsAligned(stack_->GetTop())) << "level " << level;
    }
    // The walk ends with a Pop at level 0. That Pop is at the bottom, where it still returns S_OK,
    // as the next test shows.
    for (int level = kLevels; level >= 0; --level) {
        EXPECT_EQ(*stack_->GetTop(), Translation(float(level), float(2 * level), float(3 * level)))
            << "level " << level;
        ASSERT_EQ(stack_->Pop(), S_OK);
    }
}

TEST_F(MatrixStackTest, PopAtTheBottomLevelKeepsIt) {
    // The bottom level carries a translation, so a Pop that reset or dropped it would show up in
    // the checks below.
    ASSERT_EQ(stack_->Translate(5.0f, 6.0f, 7.0f), S_OK);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stack_->Pop(), S_OK);
        EXPECT_EQ(*stack_->GetTop(), Translation(5.0f, 6.0f, 7.0f));
    }
    // A Push, a change and a Pop over the kept bottom level must bring back the bottom translation
    // unchanged.
    ASSERT_EQ(stack_->Push(), S_OK);
    ASSERT_EQ(stack_->LoadIdentity(), S_OK);
    ASSERT_EQ(stack_->Pop(), S_OK);
    EXPECT_EQ(*stack_->GetTop(), Translation(5.0f, 6.0f, 7.0f));
}

TEST_F(MatrixStackTest, FailedGrowthReportsOutOfMemoryAndLeavesTheStackAsItWas) {
    // Levels 1 to 15 fit in the first array of 16.
    for (int level = 1; level < 16; ++level) {
        ASSERT_EQ(stack_->Push(), S_OK);
    }
    // Only level 15 gets the translation; the levels below it stay at the identity.
    ASSERT_EQ(stack_->Translate(1.0f, 1.0f, 1.0f), S_OK);
    // After a failed growth the top must keep its address and contents, which shows the old array
    // was neither freed nor moved.
    D3DXMATRIX* top = stack_->GetTop();
    mathlib::SetRawAllocatorForTesting(FailingAllocator);
    EXPECT_EQ(stack_->Push(), E_OUTOFMEMORY);
    EXPECT_EQ(stack_->GetTop(), top);
    EXPECT_EQ(*top, Translation(1.0f, 1.0f, 1.0f));
    mathlib::SetRawAllocatorForTesting(nullptr);
    // With the allocator restored, the same Push succeeds and copies the translated top into level
    // 16.
    ASSERT_EQ(stack_->Push(), S_OK);
    EXPECT_EQ(*stack_->GetTop(), Translation(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(stack_->Pop(), S_OK);
    // Two Pops reach level 14, which was pushed before the Translate and so is still the identity.
    ASSERT_EQ(stack_->Pop(), S_OK);
    EXPECT_EQ(*stack_->GetTop(), Identity());
}

// Each operation against top x M or M x top, with M written out here from its definition.
TEST_F(MatrixStackTest, OperationsMultiplyOnTheRightOrOnTheLeft) {
    // The start matrix has a translation row and off-diagonal terms. Because of them, top x M and
    // M x top differ for every factor used below.
    const D3DXMATRIX start(2, 0, 1, 0, 0, 3, 0, 0, 1, 0, 1, 0, 4, 5, 6, 1);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // A rotation of 0.5 about y in the row-vector convention: row 0 is (c, 0, -s) and row 2 is (s,
    // 0, c).
    const D3DXMATRIX rotationY(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    const D3DXMATRIX scaling(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    const D3DXMATRIX translation = Translation(7, 8, 9);
    const D3DXMATRIX general(1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7);
    const D3DXVECTOR3 yAxis(0.0f, 2.0f, 0.0f); // normalised by the rotation
    struct Case {
        const char* name;
        std::function<HRESULT(ID3DXMatrixStack*)> apply;
        D3DXMATRIX factor;
        bool local;
    };
    // local=false expects top x factor, and local=true expects factor x top. LoadMatrix is flagged
    // local, but it is handled separately below.
    const Case cases[] = {
        {"MultMatrix", [&](ID3DXMatrixStack* st) { return st->MultMatrix(&general); }, general,
         false},
        {"MultMatrixLocal", [&](ID3DXMatrixStack* st) { return st->MultMatrixLocal(&general); },
         general, true},
        {"RotateAxis", [&](ID3DXMatrixStack* st) { return st->RotateAxis(&yAxis, 0.5f); },
         rotationY, false},
        {"RotateAxisLocal", [&](ID3DXMatrixStack* st) { return st->RotateAxisLocal(&yAxis, 0.5f); },
         rotationY, true},
        {"RotateYawPitchRoll",
         [](ID3DXMatrixStack* st) { return st->RotateYawPitchRoll(0.5f, 0.0f, 0.0f); }, rotationY,
         false},
        {"RotateYawPitchRollLocal",
         [](ID3DXMatrixStack* st) { return st->RotateYawPitchRollLocal(0.5f, 0.0f, 0.0f); },
         rotationY, true},
        {"Scale", [](ID3DXMatrixStack* st) { return st->Scale(2, 3, 4); }, scaling, false},
        {"ScaleLocal", [](ID3DXMatrixStack* st) { return st->ScaleLocal(2, 3, 4); }, scaling, true},
        {"Translate", [](ID3DXMatrixStack* st) { return st->Translate(7, 8, 9); }, translation,
         false},
        {"TranslateLocal", [](ID3DXMatrixStack* st) { return st->TranslateLocal(7, 8, 9); },
         translation, true},
        {"LoadMatrix", [&](ID3DXMatrixStack* st) { return st->LoadMatrix(&general); }, general,
         true},
    };
    for (const Case& k : cases) {
        // Each case reloads the start matrix, so results do not build on the case before.
        ASSERT_EQ(stack_->LoadMatrix(&start), S_OK);
        ASSERT_EQ(k.apply(stack_), S_OK) << k.name;
        mathtest::Matrix64 expected;
        // LoadMatrix replaces the top, so its expected result is the loaded matrix itself whatever
        // local says.
        if (std::string(k.name) == "LoadMatrix") {
            expected = mathtest::ToDouble(general);
        } else if (k.local) {
            expected = mathtest::Multiply(mathtest::ToDouble(k.factor), mathtest::ToDouble(start));
        } else {
            expected = mathtest::Multiply(mathtest::ToDouble(start), mathtest::ToDouble(k.factor));
        }
        EXPECT_LT(mathtest::MaxDifference(*stack_->GetTop(), expected), 1e-5) << k.name;
    }
}

// Each null call must fail without touching the top; the last check confirms the loaded
// translation survived all five.
TEST_F(MatrixStackTest, NullArgumentsAreInvalidCallsThatLeaveTheTop) {
    const D3DXMATRIX start = Translation(1, 2, 3);
    ASSERT_EQ(stack_->LoadMatrix(&start), S_OK);
    EXPECT_EQ(stack_->LoadMatrix(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(stack_->MultMatrix(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(stack_->MultMatrixLocal(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(stack_->RotateAxis(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(stack_->RotateAxisLocal(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(*stack_->GetTop(), start);
}

// The byte before each aligned array holds the distance back to what the allocator returned.
std::vector<void*> g_returned;
// Records every pointer it hands out, in call order, so that g_returned[i] pairs with arrays[i].
void* RecordingAllocator(size_t bytes) {
    void* p = std::malloc(bytes);
    g_returned.push_back(p);
    return p;
}

// The range 1 to 16 follows from keeping the distance in the byte just before the aligned pointer.
// At least one byte must come before it, and a step of at most 16 always reaches the next
// boundary.
TEST(AlignedMatrices, DistanceByteLeadsBackToTheAllocation) {
    mathlib::SetRawAllocatorForTesting(RecordingAllocator);
    std::vector<D3DXMATRIX*> arrays;
    for (size_t count = 1; count <= 24; ++count) {
        arrays.push_back(mathlib::AllocateAlignedMatrices(count));
    }
    mathlib::SetRawAllocatorForTesting(nullptr);
    ASSERT_EQ(g_returned.size(), arrays.size());
    for (size_t i = 0; i < arrays.size(); ++i) {
        ASSERT_NE(arrays[i], nullptr);
        auto* aligned = reinterpret_cast<unsigned char*>(arrays[i]);
        EXPECT_TRUE(IsAligned(aligned));
        const unsigned distance = aligned[-1];
        EXPECT_GE(distance, 1u);
        EXPECT_LE(distance, 16u);
        EXPECT_EQ(static_cast<void*>(aligned - distance), g_returned[i]);
        mathlib::FreeAlignedMatrices(arrays[i]);
    }
    // Emptied so the global vector does not carry entries into a repeated run of the test.
    g_returned.clear();
}

TEST(AlignedMatrices, CountTooLargeToAddressIsRefused) {
    // SIZE_MAX / 32 matrices of 64 bytes each come to about twice SIZE_MAX. The size computation
    // must notice the overflow and return null rather than wrap to a small allocation.
    EXPECT_EQ(mathlib::AllocateAlignedMatrices(SIZE_MAX / 32), nullptr);
}

} // namespace
