// Every public entry point, called from C code that sees only the published declarations: the
// program links only when each one has C linkage and the stdcall decoration, and each call must
// give its known answer.
#include <gtest/gtest.h>

#include "tests/foundation/published_calls.h"

namespace {

class PublishedLinkage : public testing::TestWithParam<PublishedCall> {};

TEST_P(PublishedLinkage, CallFromCGivesTheKnownAnswer) {
    EXPECT_EQ(GetParam().run(), 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(EachEntryPoint, PublishedLinkage,
                         testing::ValuesIn(kPublishedCalls, kPublishedCalls + kPublishedCallCount),
                         [](const testing::TestParamInfo<PublishedCall>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
