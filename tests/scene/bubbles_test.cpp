// Bubble records: what the settings make of them, the exact order of the random draws, the sway,
// the rise and the respawn. The expected draws are replayed from a twin generator.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>
#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

#include "scene/bubbles.h"
#include "tests/scene/scene_test_support.h"

namespace {

// The stored defaults after the range rules: amplitude 4, speed 5, count 12, size 8.
constexpr BubbleSettingNumbers kDefaults = {4, 5, 12, 8, false, false, false};

struct DerivedCase {
    const char* what;
    BubbleSettingNumbers numbers;
    float amplitude;
    float speed;
    int count;
    float radius;
};

const DerivedCase kDerivedCases[] = {
    {"defaults: sway 3, rise 0.5, twelve of radius 8", kDefaults, 3.0f, 0.5f, 12, 8.0f},
    {"amplitude 1 rises straight up", {1, 5, 12, 8, false, false, false}, 0.0f, 0.5f, 12, 8.0f},
    {"amplitude 7, slowest speed", {7, 2, 12, 8, false, false, false}, 6.0f, 0.2f, 12, 8.0f},
    {"fastest, twenty, largest", {4, 10, 20, 12, false, false, false}, 3.0f, 1.0f, 20, 12.0f},
    {"five of the smallest", {4, 5, 5, 3, false, false, false}, 3.0f, 0.5f, 5, 3.0f},
};

TEST(BubbleSettings, DerivedFromTheStoredNumbers) {
    for (const DerivedCase& c : kDerivedCases) {
        const BubbleSettings s = DeriveBubbleSettings(c.numbers);
        EXPECT_EQ(s.amplitude, c.amplitude) << c.what;
        EXPECT_EQ(s.speed, c.speed) << c.what;
        EXPECT_EQ(s.count, c.count) << c.what;
        EXPECT_EQ(s.radius, c.radius) << c.what;
    }
}

// One float step: the exact double result rounded once, through memory.
float Step(double exact) {
    volatile float rounded = static_cast<float>(exact);
    return rounded;
}

// r x factor + offset as the bubbles compute it: the product a float, then the sum. (Written as
// one float expression, the 32-bit build would keep the product in x87 precision and round once;
// near 0 that differs by many float steps.)
float Scaled(float r, double factor, double offset) {
    return Step(static_cast<double>(Step(static_cast<double>(r) * factor)) + offset);
}

// Values the twin generator hands out, in order.
class Replay {
  public:
    explicit Replay(uint32_t seed) : source_(seed), random_(source_.AsSource()) {}
    float Next() { return random_.Next(); }

  private:
    SeededSource source_;
    SmoothRandom random_;
};

struct FlagCase {
    bool randomAmp, randomSpeed, randomSize;
};

class BubbleDraws : public testing::TestWithParam<FlagCase> {};

// x, y, time offset, phase, then amplitude and speed only when they are random; then one radius
// per mesh only when sizes are random.
TEST_P(BubbleDraws, InitialRecordsAndRadiiTakeTheValuesInOrder) {
    const FlagCase flags = GetParam();
    BubbleSettingNumbers numbers = kDefaults;
    numbers.randomAmp = flags.randomAmp;
    numbers.randomSpeed = flags.randomSpeed;
    numbers.randomSize = flags.randomSize;
    const BubbleSettings settings = DeriveBubbleSettings(numbers);

    SeededSource source(1234);
    SmoothRandom random(source.AsSource());
    Bubble bubbles[kBubbleSlots];
    FillInitialBubbles(settings, random, bubbles);
    float radii[kBubbleSlots];
    for (float& radius : radii) {
        radius = NextMeshRadius(settings, random);
    }

    Replay expected(1234);
    for (const Bubble& b : bubbles) {
        EXPECT_EQ(b.x, Scaled(expected.Next(), 100.0, -50.0));
        EXPECT_EQ(b.y, Scaled(expected.Next(), 100.0, -50.0));
        EXPECT_FLOAT_EQ(b.timeOffset, expected.Next() * 20.0f);
        EXPECT_FLOAT_EQ(b.phase, expected.Next() * 6.28f);
        EXPECT_EQ(b.phaseStep, 0.12f);
        EXPECT_FLOAT_EQ(b.amplitude, flags.randomAmp ? expected.Next() * 6.0f : 3.0f);
        EXPECT_FLOAT_EQ(b.speed, flags.randomSpeed ? expected.Next() * 0.8f + 0.2f : 0.5f);
    }
    for (float radius : radii) {
        EXPECT_FLOAT_EQ(radius, flags.randomSize ? expected.Next() * 9.0f + 3.0f : 8.0f);
        EXPECT_GE(radius, 3.0f);
        EXPECT_LE(radius, 12.0f);
    }
    // Nothing else was drawn: the next values agree.
    EXPECT_EQ(random.Next(), expected.Next());
}

INSTANTIATE_TEST_SUITE_P(Flags, BubbleDraws,
                         testing::Values(FlagCase{false, false, false},
                                         FlagCase{true, false, false}, FlagCase{false, true, false},
                                         FlagCase{false, false, true}, FlagCase{true, true, true}));

// The x87 unit's precision controls (single, double, extended). A process may start at extended
// precision, and only device creation lowers it, so the records are checked at each; native
// builds compute in single precision and have one case.
struct Precision {
    const char* name;
    unsigned control;
};
#if defined(_WIN32) && defined(__i386__)
const Precision kPrecisions[] = {{"single", _PC_24}, {"double", _PC_53}, {"extended", _PC_64}};

// Sets the precision control for one scope.
class PrecisionControl {
  public:
    explicit PrecisionControl(unsigned control) : previous_(_controlfp(0, 0) & _MCW_PC) {
        _controlfp(control, _MCW_PC);
    }
    ~PrecisionControl() { _controlfp(previous_, _MCW_PC); }

  private:
    unsigned previous_;
};
#else
const Precision kPrecisions[] = {{"native", 0}};

struct PrecisionControl {
    explicit PrecisionControl(unsigned) {}
};
#endif

// Every value that placement stores: the twenty records, twenty radii and one respawn.
struct Placement {
    std::vector<float> values;
};

Placement Place(const BubbleSettings& settings, uint32_t seed) {
    SeededSource source(seed);
    SmoothRandom random(source.AsSource());
    Bubble bubbles[kBubbleSlots];
    FillInitialBubbles(settings, random, bubbles);
    Placement placement;
    for (const Bubble& b : bubbles) {
        placement.values.insert(placement.values.end(),
                                {b.x, b.y, b.timeOffset, b.phase, b.amplitude, b.speed});
    }
    for (int k = 0; k < kBubbleSlots; ++k) {
        placement.values.push_back(NextMeshRadius(settings, random));
    }
    Bubble top = bubbles[0];
    top.y = 59.75f;
    RiseAndRespawn(top, settings, random);
    placement.values.insert(placement.values.end(),
                            {top.x, top.y, top.timeOffset, top.phase, top.amplitude, top.speed});
    return placement;
}

// The same values from the replayed draws, each product and sum a float step of its own.
Placement ExpectedPlacement(uint32_t seed) {
    Replay r(seed);
    auto scaled = [&r](double factor, double offset) { return Scaled(r.Next(), factor, offset); };
    Placement placement;
    auto swayAndSpeed = [&](float y, float x) {
        const float timeOffset = Step(static_cast<double>(r.Next()) * 20.0);
        const float phase = Step(static_cast<double>(r.Next()) * static_cast<double>(6.28f));
        const float amplitude = Step(static_cast<double>(r.Next()) * 6.0);
        const float speed = scaled(static_cast<double>(0.8f), static_cast<double>(0.2f));
        placement.values.insert(placement.values.end(),
                                {x, y, timeOffset, phase, amplitude, speed});
        return speed;
    };
    float firstSpeed = 0;
    for (int k = 0; k < kBubbleSlots; ++k) {
        const float x = scaled(100.0, -50.0);
        const float y = scaled(100.0, -50.0);
        const float speed = swayAndSpeed(y, x);
        firstSpeed = k == 0 ? speed : firstSpeed;
    }
    for (int k = 0; k < kBubbleSlots; ++k) {
        placement.values.push_back(scaled(9.0, 3.0));
    }
    // The rise itself is a sum: 59.75 + speed passes 60 for every speed of at least 0.2.
    EXPECT_GT(Step(59.75 + static_cast<double>(firstSpeed)), 60.0f);
    const float x = scaled(100.0, -50.0);
    swayAndSpeed(scaled(5.0, -65.0), x);
    return placement;
}

// Each stored step is a float whatever precision the x87 unit computes in (the native build gives
// these values as it stores them; the 32-bit build must round as the code says).
TEST(BubblePlacement, EveryStepIsAFloatAtEachX87Precision) {
    BubbleSettingNumbers numbers = kDefaults;
    numbers.randomAmp = numbers.randomSpeed = numbers.randomSize = true;
    const BubbleSettings settings = DeriveBubbleSettings(numbers);
    for (uint32_t seed : {1234u, 99u, 20261213u}) {
        const Placement expected = ExpectedPlacement(seed);
        for (const Precision& precision : kPrecisions) {
            Placement placed;
            {
                PrecisionControl control(precision.control);
                placed = Place(settings, seed);
            }
            ASSERT_EQ(placed.values.size(), expected.values.size());
            int differing = 0;
            for (size_t i = 0; i < placed.values.size(); ++i) {
                if (placed.values[i] != expected.values[i]) {
                    ADD_FAILURE() << precision.name << " precision, seed " << seed << ", value "
                                  << i << ": " << placed.values[i] << " instead of "
                                  << expected.values[i];
                    if (++differing == 3) {
                        break;
                    }
                }
            }
        }
    }
}

Bubble MakeBubble(float y, float phase, float speed) {
    return Bubble{10.0f, y, 1.0f, phase, 0.12f, 3.0f, speed};
}

TEST(BubbleMotion, SwayUsesThePhaseBeforeItAdvances) {
    Bubble b = MakeBubble(0.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(SwayX(b), 10.0f + 3.0f * std::sin(1.0f));
    AdvancePhase(b);
    EXPECT_FLOAT_EQ(b.phase, 1.12f);
}

struct PhaseCase {
    float before;
    float after;
};

// The wrap subtracts 6.28, not 2 pi, and only once the phase is beyond 6.28.
const PhaseCase kPhaseCases[] = {
    {6.0f, 6.12f},
    {6.1f, 6.22f},
    {6.2f, 0.04f}, // 6.32 - 6.28
    {0.0f, 0.12f},
};

TEST(BubbleMotion, PhaseWrapsBy628) {
    for (const PhaseCase& c : kPhaseCases) {
        Bubble b = MakeBubble(0.0f, c.before, 0.5f);
        AdvancePhase(b);
        EXPECT_NEAR(b.phase, c.after, 1e-5f) << c.before;
        EXPECT_LE(b.phase, 6.28f + 1e-5f);
    }
}

TEST(BubbleMotion, RisesBySpeedAndStaysUpToExactlySixty) {
    const BubbleSettings settings = DeriveBubbleSettings(kDefaults);
    SeededSource source(7);
    SmoothRandom random(source.AsSource());
    Bubble b = MakeBubble(59.5f, 2.0f, 0.5f);
    const Bubble before = b;
    RiseAndRespawn(b, settings, random);
    // Exactly 60 is not above 60: the bubble stays, every other field untouched, nothing drawn.
    EXPECT_EQ(b.y, 60.0f);
    EXPECT_EQ(b.x, before.x);
    EXPECT_EQ(b.phase, before.phase);
    EXPECT_EQ(b.timeOffset, before.timeOffset);
    Replay expected(7);
    EXPECT_EQ(random.Next(), expected.Next());
}

TEST(BubbleMotion, RespawnsBelowTheScreenWithFreshValuesInOrder) {
    for (const FlagCase flags : {FlagCase{false, false, false}, FlagCase{true, true, false}}) {
        BubbleSettingNumbers numbers = kDefaults;
        numbers.randomAmp = flags.randomAmp;
        numbers.randomSpeed = flags.randomSpeed;
        const BubbleSettings settings = DeriveBubbleSettings(numbers);
        SeededSource source(99);
        SmoothRandom random(source.AsSource());
        Bubble b = MakeBubble(59.9f, 2.0f, 0.5f);
        b.phaseStep = 0.2f; // a respawn keeps the step it had
        RiseAndRespawn(b, settings, random);

        Replay expected(99);
        EXPECT_EQ(b.x, Scaled(expected.Next(), 100.0, -50.0));
        EXPECT_EQ(b.y, Scaled(expected.Next(), 5.0, -65.0));
        EXPECT_GE(b.y, -65.0f);
        EXPECT_LE(b.y, -60.0f);
        EXPECT_FLOAT_EQ(b.timeOffset, expected.Next() * 20.0f);
        EXPECT_FLOAT_EQ(b.phase, expected.Next() * 6.28f);
        EXPECT_FLOAT_EQ(b.amplitude, flags.randomAmp ? expected.Next() * 6.0f : 3.0f);
        EXPECT_FLOAT_EQ(b.speed, flags.randomSpeed ? expected.Next() * 0.8f + 0.2f : 0.5f);
        EXPECT_EQ(b.phaseStep, 0.2f);
        EXPECT_EQ(random.Next(), expected.Next());
    }
}

TEST(BubbleMotion, ABubbleCrossesTheScreenAndComesBackFromBelow) {
    const BubbleSettings settings = DeriveBubbleSettings(kDefaults);
    SeededSource source(5);
    SmoothRandom random(source.AsSource());
    Bubble b = MakeBubble(-50.0f, 0.0f, 0.5f);
    int frames = 0;
    while (b.y > -60.0f && frames < 1000) {
        AdvancePhase(b);
        RiseAndRespawn(b, settings, random);
        ++frames;
        EXPECT_GE(b.phase, 0.0f);
        EXPECT_LE(b.phase, 6.28f + 1e-5f);
    }
    // From -50 to just above 60 at 0.5 per frame: 221 frames.
    EXPECT_EQ(frames, 221);
}

} // namespace
