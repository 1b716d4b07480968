// The assembler's buffer object and working stacks: reference counting, interface answers,
// sticky errors and the message buffer layout.
#include <gtest/gtest.h>

#include "shaderasm/dword_stack.h"
#include "shaderasm/memory_buffer.h"
#include "shaderasm/string_list.h"

#include <cstring>
#include <string>

namespace {

using shaderasm::DwordStack;
using shaderasm::MemoryBuffer;
using shaderasm::StringList;

// Querying for IUnknown and for ID3DXBuffer must each return the same ID3DXBuffer pointer and add
// a reference. A failed query adds none, so four releases bring the count to zero.
TEST(MemoryBuffer, AnswersItsTwoInterfacesAndCountsReferences) {
    HRESULT hr = E_FAIL;
    MemoryBuffer* buffer = MemoryBuffer::Create("abc", 3, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetBufferSize(), 3u);
    EXPECT_EQ(std::memcmp(buffer->GetBufferPointer(), "abc", 3), 0);

    const GUID otherInterface = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const GUID* interfaces[] = {&IID_IUnknown, &IID_ID3DXBuffer};
    for (const GUID* iid : interfaces) {
        void* answer = nullptr;
        EXPECT_EQ(buffer->QueryInterface(*iid, &answer), S_OK);
        EXPECT_EQ(answer, static_cast<ID3DXBuffer*>(buffer));
    }
    // The pointer starts out non-null so the test can see that a failed query clears it.
    void* answer = buffer;
    EXPECT_EQ(buffer->QueryInterface(otherInterface, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    // One reference from creation and one from each successful query.
    EXPECT_EQ(buffer->AddRef(), 4u);
    EXPECT_EQ(buffer->Release(), 3u);
    EXPECT_EQ(buffer->Release(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST(MemoryBuffer, MayBeEmpty) {
    HRESULT hr = E_FAIL;
    // A null source with zero size is accepted and still gives a non-null data pointer.
    MemoryBuffer* buffer = MemoryBuffer::Create(nullptr, 0, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 0u);
    EXPECT_NE(buffer->GetBufferPointer(), nullptr);
    buffer->Release();
}

TEST(DwordStack, KeepsOrderAcrossGrowth) {
    DwordStack stack;
    // A thousand pushes make the storage grow and must keep every value in place; for example,
    // item 999 holds 999 * 3 = 2997.
    for (DWORD i = 0; i < 1000; ++i) {
        stack.Push(i * 3);
    }
    ASSERT_EQ(stack.Count(), 1000u);
    EXPECT_EQ(stack.Items()[0], 0u);
    EXPECT_EQ(stack.Items()[999], 2997u);
    // The loop counts down from 999 to 0, decrementing inside the test so the unsigned index never
    // wraps. Each Pop must return the most recently pushed value.
    for (DWORD i = 1000; i-- > 0;) {
        ASSERT_EQ(stack.Pop(), i * 3);
    }
    EXPECT_EQ(stack.TakeError(), S_OK);
}

TEST(DwordStack, PopOfEmptyStackGivesZeroAndAStickyError) {
    DwordStack stack;
    // The failed pop on an empty stack is remembered through the later successful push and pop.
    // TakeError reports it once and then clears it.
    EXPECT_EQ(stack.Pop(), 0u);
    stack.Push(7);
    EXPECT_EQ(stack.Pop(), 7u);
    EXPECT_EQ(stack.TakeError(), E_FAIL);
    EXPECT_EQ(stack.TakeError(), S_OK);
}

TEST(StringList, PopHandsOverTheTopEntry) {
    StringList list;
    list.Push("first");
    // A null entry still counts as an entry and comes back from Pop as null; only TakeError tells
    // it apart from a pop of an empty list.
    list.Push(nullptr);
    list.Push("third");
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_STREQ(list.Pop().get(), "third");
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_STREQ(list.Pop().get(), "first");
    EXPECT_EQ(list.TakeError(), S_OK);
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.TakeError(), E_FAIL);
}

TEST(StringList, BufferHoldsEachEntryWithALineFeedAndOneTerminator) {
    StringList list;
    list.Push("one");
    list.Push(nullptr);
    list.Push("three");
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(list.ToBuffer(&buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    // count (3) + total length (8) + 1; the null entry writes nothing.
    ASSERT_EQ(buffer->GetBufferSize(), 12u);
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    EXPECT_EQ(std::string(text), "one\nthree\n");
    buffer->Release();
}

TEST(StringList, EmptyTextsGiveNoBuffer) {
    StringList list;
    // This starts as an unrelated non-null pointer so the test can see ToBuffer clear it when
    // there is no text to write.
    ID3DXBuffer* buffer = reinterpret_cast<ID3DXBuffer*>(&list);
    EXPECT_EQ(list.ToBuffer(&buffer), S_OK);
    EXPECT_EQ(buffer, nullptr);
    // An empty string and a null entry both carry no text, so ToBuffer still succeeds and still
    // returns no buffer.
    list.Push("");
    list.Push(nullptr);
    EXPECT_EQ(list.ToBuffer(&buffer), S_OK);
    EXPECT_EQ(buffer, nullptr);
}

} // namespace
