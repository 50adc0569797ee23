// The stroker's and the dasher's call sequences on their output, and their settings.
#include "dasher.h"
#include "recorder.h"
#include "stroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

namespace {

struct EnvDeleter {
    void operator()(doeEnv* e) const { doeEnv_destroy(e); }
};

// An engine writing into a recorder.
struct Fixture : ::testing::Test {
    std::unique_ptr<doeEnv, EnvDeleter> envHolder{doeEnv_create()};
    doeEnv* env = envHolder.get();
    std::vector<Call> calls;
    Recorder out;
    qvPathStroker* stroker = nullptr;
    qvPathDasher* dasher = nullptr;

    void SetUp() override { Recorder_init(env, &out, &calls); }
    void TearDown() override {
        doeObject_destroy(env, stroker);
        doeObject_destroy(env, dasher);
    }
    qvPathStroker* makeStroker(float diameter, int caps, int corners = QV_CORNER_ROUND, float limit = 0) {
        stroker = PathStroker_create(env, asConsumer(&out));
        stroker->cls->setPenDiameter(env, stroker, diameter);
        stroker->cls->setCaps(env, stroker, caps);
        stroker->cls->setCorners(env, stroker, corners, limit);
        EXPECT_FALSE(doeEnv_failed(env));
        return stroker;
    }
    qvPathDasher* makeDasher(std::vector<float> pattern, float offset, qvPathConsumer* to = nullptr) {
        dasher = PathDasher_create(env, to ? to : asConsumer(&out));
        dasher->cls->setDash(env, dasher, pattern.data(), (int)pattern.size(), offset);
        EXPECT_FALSE(doeEnv_failed(env));
        return dasher;
    }
    // Runs "M x y L x y Q ... C ... Z" into a consumer, as one path.
    void run(qvPathConsumer* c, const std::string& path) {
        std::istringstream in(path);
        sendPathText(env, c, in);
    }
    qvPathConsumer* consumer(void* engine) { return static_cast<qvPathConsumer*>(engine); }
};

// Compares the recorded calls with "M 0 1; L 10 1; ..." within tol.
void expectCalls(const std::vector<Call>& calls, const std::string& want, float tol = 1e-4f) {
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "beginPath");
    EXPECT_EQ(calls.back().op, "endPath");
    std::vector<Call> expected;
    std::istringstream in(want);
    std::string tok;
    while (in >> tok) {
        if (tok == ";")
            continue;
        expected.push_back({tok, {}});
        float v;
        while (in >> std::ws && in.peek() != ';' && in >> v)
            expected.back().xy.push_back(v);
        in.clear();
    }
    std::vector<Call> got(calls.begin() + 1, calls.end() - 1);
    ASSERT_EQ(got.size(), expected.size()) << describe(calls);
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].op, expected[i].op) << "call " << i << ": " << describe(calls);
        ASSERT_EQ(got[i].xy.size(), expected[i].xy.size()) << describe(calls);
        for (size_t k = 0; k < got[i].xy.size(); k++)
            EXPECT_NEAR(got[i].xy[k], expected[i].xy[k], tol) << "call " << i << ": " << describe(calls);
    }
}

using Stroker = Fixture;
using Dasher = Fixture;

TEST_F(Stroker, ButtLine) {
    run(consumer(makeStroker(2, QV_CAP_BUTT)), "M 0 0 L 10 0");
    ASSERT_FALSE(doeEnv_failed(env));
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 -1 ; L 0 -1 ; L 0 1 ; Z", 0);
}

TEST_F(Stroker, SquareCapsAndClosedLine) {
    run(consumer(makeStroker(2, QV_CAP_SQUARE)), "M 0 0 L 10 0");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 11 1 ; L 11 -1 ; L 10 -1 ; L 0 -1 ; L -1 -1 ; L -1 1 ; L 0 1 ; Z");
    calls.clear();
    // Closed: two outlines with a join at the start point, caps play no part. The half
    // turn at the far end is a corner on the inner side (through the corner point), the one
    // at the start (a turn of -2048) on the outer side, bevelled.
    stroker->cls->setCorners(env, stroker, QV_CORNER_BEVEL, 0);
    run(consumer(stroker), "M 0 0 L 10 0 Z");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 0 ; L 10 -1 ; L 0 -1 ; L 0 1 ; Z ;"
                       " M 0 1 ; L 10 1 ; L 10 0 ; L 10 -1 ; L 0 -1 ; L 0 1 ; Z", 0);
}

// A lone point: a round dot of four quarter circles, nothing for other caps.
TEST_F(Stroker, LonePoint) {
    run(consumer(makeStroker(2, QV_CAP_ROUND)), "M 0 0");
    ASSERT_EQ(calls.size(), 8u) << describe(calls);
    EXPECT_EQ(describe({calls[1]}), "M 0 1");
    float ends[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    float h = 4.0f / 3 * tanf(M_PI / 8);   // the circle's Bezier handle
    for (int i = 0; i < 4; i++) {
        const Call& c = calls[2 + i];
        ASSERT_EQ(c.op, "C");
        EXPECT_NEAR(c.xy[4], ends[i][0], 1e-6);
        EXPECT_NEAR(c.xy[5], ends[i][1], 1e-6);
        EXPECT_NEAR(std::hypot(c.xy[0], c.xy[1]), std::hypot(1.0f, h), 2e-3) << describe(calls);
    }
    EXPECT_EQ(calls[6].op, "Z");
    EXPECT_EQ(calls[7].op, "endPath");
    calls.clear();
    stroker->cls->setCaps(env, stroker, QV_CAP_BUTT);
    run(consumer(stroker), "M 0 0");
    EXPECT_EQ(describe(calls), "");
}

// A right-angle bend: the miter point up to the limit, a bevel beyond it, and the
// inner side through the corner point.
TEST_F(Stroker, MiterAndBevel) {
    run(consumer(makeStroker(2, QV_CAP_BUTT, QV_CORNER_MITER, 2.0f)), "M 0 0 L 10 0 L 10 10");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 0 ; L 9 0 ; L 9 10 ; L 11 10 ; L 11 0 ; L 11 -1 ; L 10 -1 ;"
                       " L 0 -1 ; L 0 1 ; Z", 2e-3);
    calls.clear();
    stroker->cls->setCorners(env, stroker, QV_CORNER_MITER, 1.0f);
    run(consumer(stroker), "M 0 0 L 10 0 L 10 10");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 0 ; L 9 0 ; L 9 10 ; L 11 10 ; L 11 0 ; L 10 -1 ;"
                       " L 0 -1 ; L 0 1 ; Z", 2e-3);
}

// The output transform maps the outline made in user space; a pen transform shapes the pen.
TEST_F(Stroker, Transforms) {
    makeStroker(2, QV_CAP_BUTT);
    float t6[6] = {2, 0, 0, 3, 5, 7};
    stroker->cls->setOutputT6(env, stroker, t6);
    run(consumer(stroker), "M 0 0 L 10 0");
    expectCalls(calls, "M 5 10 ; L 25 10 ; L 25 4 ; L 5 4 ; L 5 10 ; Z", 1e-5f);
    calls.clear();
    float pen[4] = {1, 0, 0, 3};
    stroker->cls->setOutputT6(env, stroker, nullptr);
    stroker->cls->setPenT4(env, stroker, pen);
    run(consumer(stroker), "M 0 0 L 10 0");
    expectCalls(calls, "M 0 3 ; L 10 3 ; L 10 -3 ; L 0 -3 ; L 0 3 ; Z", 1e-5f);
    // Back to the defaults: the output consumer stays.
    calls.clear();
    stroker->cls->reset(env, stroker);
    stroker->cls->setCaps(env, stroker, QV_CAP_BUTT);
    run(consumer(stroker), "M 0 0 L 10 0");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 -1 ; L 0 -1 ; L 0 1 ; Z", 0);
}

// A closed subpath already back at its start gets no closing line: the same outlines as the
// subpath closed by the stroker itself.
TEST_F(Stroker, ClosedAtStart) {
    run(consumer(makeStroker(2, QV_CAP_BUTT, QV_CORNER_BEVEL)), "M 0 0 L 10 0 L 10 10 L 0 0 Z");
    std::vector<Call> explicitClose = calls;
    calls.clear();
    run(consumer(stroker), "M 0 0 L 10 0 L 10 10 Z");
    EXPECT_EQ(describe(calls), describe(explicitClose));
}

// A flat quadratic and a flat cubic: each side is one offset curve (control points from the
// tangent angles 129/3967 and 210/3886 and the tables), with butt caps between; a round
// corner of a quarter turn is one cubic arc. Expected values worked out in double precision.
TEST_F(Stroker, CurveAndCornerOutlines) {
    run(consumer(makeStroker(2, QV_CAP_BUTT)), "M 0 0 Q 5 1 10 0");
    expectCalls(calls, "M -0.1965946 0.9804849 ; Q 5 2.0195151 10.1965946 0.9804849 ;"
                       " L 9.8034054 -0.9804849 ; Q 5 -0.0195151 0.1965946 -0.9804849 ;"
                       " L -0.1965946 0.9804849 ; Z", 2e-5f);
    calls.clear();
    run(consumer(stroker), "M 0 0 C 3 1 7 1 10 0");
    expectCalls(calls, "M -0.3165934 0.9485613 ; C 2.8887839 2.0171084 7.1112161 2.0171084 10.3165934 0.9485613 ;"
                       " L 9.6834066 -0.9485613 ; C 6.8887839 -0.0171084 3.1112161 -0.0171084 0.3165934 -0.9485613 ;"
                       " L -0.3165934 0.9485613 ; Z", 2e-5f);
    calls.clear();
    run(consumer(stroker), "M 0 0 L 10 0 L 10 10");
    expectCalls(calls, "M 0 1 ; L 10 1 ; L 10 0 ; L 9 0 ; L 9 10 ; L 11 10 ; L 11 0 ;"
                       " C 11 -0.5523944 10.5523944 -1 10 -1 ; L 0 -1 ; L 0 1 ; Z", 2e-5f);
}

// Bends of at most 46 units get no corner at all; a zero-length line takes part in joins.
TEST_F(Stroker, SmallBendsAndZeroLengthLines) {
    double a = 46.0 / 4096 * 2 * M_PI;
    std::ostringstream path;
    path << "M 0 0 L 10 0 L " << 10 + 10 * cos(a) << " " << 10 * sin(a);
    run(consumer(makeStroker(2, QV_CAP_BUTT, QV_CORNER_BEVEL)), path.str());
    int lines = 0;
    for (const Call& c : calls)
        lines += c.op == "L";
    EXPECT_EQ(lines, 6) << describe(calls);   // two per side, two caps
    calls.clear();
    run(consumer(stroker), "M 0 0 L 10 0 L 10 0");
    // The zero-length line points at 4095: the joins step round it on both sides.
    EXPECT_FALSE(doeEnv_failed(env));
    EXPECT_EQ(calls[1].op, "M");
    EXPECT_EQ(calls[calls.size() - 2].op, "Z");
}

TEST_F(Stroker, Settings) {
    makeStroker(2, QV_CAP_BUTT);
    struct Case { std::function<void()> call; int code; } cases[] = {
        {[&] { stroker->cls->setPenDiameter(env, stroker, 0); }, 0},
        {[&] { stroker->cls->setPenDiameter(env, stroker, -1); }, 28},
        {[&] { stroker->cls->setCorners(env, stroker, QV_CORNER_MITER, 0.5f); }, 34},
        {[&] { stroker->cls->setCorners(env, stroker, 2, 1); }, 33},
        {[&] { stroker->cls->setCaps(env, stroker, 0); }, 32},
        {[&] { float t[4] = {1, 2, 2, 4}; stroker->cls->setPenT4(env, stroker, t); }, 30},
        {[&] { float t[6] = {0, 0, 0, 0, 1, 1}; stroker->cls->setOutputT6(env, stroker, t); }, 40},
        {[&] { stroker->cls->setPenFitting(env, stroker, 1, 0); }, 0},
        {[&] { stroker->cls->setPenFitting(env, stroker, -1, 1); }, 31},
    };
    for (auto& c : cases) {
        env->error = nullptr, env->code = 0;
        c.call();
        if (c.code == 0) {
            EXPECT_FALSE(doeEnv_failed(env));
        } else {
            EXPECT_EQ(env->error, qvPRError);
            EXPECT_EQ(env->code, c.code);
        }
    }
    EXPECT_FALSE(stroker->fitting);
    // Inside a path: settings are refused, fitting still checked.
    env->error = nullptr;
    qvpc::beginPath(env, consumer(stroker));
    stroker->cls->setCaps(env, stroker, QV_CAP_ROUND);
    EXPECT_EQ(env->code, 7);
    env->error = nullptr;
    stroker->cls->setPenFitting(env, stroker, -1, 1);
    EXPECT_EQ(env->code, 31);
    env->error = nullptr;
    qvpc::appendLine(env, consumer(stroker), 1, 1);
    EXPECT_EQ(env->error, qvPathError);
    EXPECT_EQ(env->code, 3);
}

// Fitting with unit 1 and minimum 1: a device width of 2.4 becomes 2, of 0.2 becomes 1.
TEST_F(Stroker, PenFitting) {
    for (auto [diameter, width] : {std::pair{2.4f, 2.0f}, std::pair{0.2f, 1.0f}, std::pair{0.0f, 0.0f}}) {
        calls.clear();
        doeObject_destroy(env, stroker);
        makeStroker(diameter, QV_CAP_BUTT);
        stroker->cls->setPenFitting(env, stroker, 1, 1);
        run(consumer(stroker), "M 0 0 L 10 0");
        ASSERT_FALSE(doeEnv_failed(env));
        ASSERT_GE(calls.size(), 4u);
        EXPECT_NEAR(calls[1].xy[1] - calls[3].xy[1], width, 1e-4) << describe(calls);
    }
}

// A curve through the stroker: the outline's points lie at the pen radius from the curve.
TEST_F(Stroker, CurveOffsets) {
    run(consumer(makeStroker(4, QV_CAP_BUTT)), "M 0 0 C 0 30 40 30 40 0");
    ASSERT_FALSE(doeEnv_failed(env));
    int curves = 0;
    for (const Call& c : calls)
        curves += c.op == "C";
    EXPECT_GE(curves, 4);
    EXPECT_EQ(describe({calls[1]}), "M -2 0");
}

TEST_F(Dasher, LineWithHeldFirstDash) {
    run(consumer(makeDasher({10, 5}, 0)), "M 0 0 L 30 0");
    expectCalls(calls, "M 15 0 ; L 25 0 ; M 0 0 ; L 10 0");
}

// A cubic whose parameter runs evenly: its dashes are the Bezier parts between the
// parameters of the element ends, the first dash still held back to the end.
TEST_F(Dasher, EvenCubic) {
    run(consumer(makeDasher({10, 5}, 0)), "M 0 0 C 10 0 20 0 30 0");
    expectCalls(calls, "M 15 0 ; C 18.33333 0 21.66667 0 25 0 ; M 0 0 ; C 3.333333 0 6.666667 0 10 0");
}

TEST_F(Dasher, ClosedSquareRunsIntoFirstDash) {
    run(consumer(makeDasher({10, 5}, 0)), "M 0 0 L 20 0 L 20 20 L 0 20 Z");
    expectCalls(calls, "M 15 0 ; L 20 0 ; L 20 5 ; M 20 10 ; L 20 20 ; M 15 20 ; L 5 20 ;"
                       " M 0 20 ; L 0 10 ; M 0 5 ; L 0 0 ; L 10 0");
}

TEST_F(Dasher, ShortClosedSubpathStaysClosed) {
    run(consumer(makeDasher({100, 5}, 0)), "M 0 0 L 10 0 L 10 10 Z");
    expectCalls(calls, "M 0 0 ; L 10 0 ; L 10 10 ; L 0 0 ; Z");
}

TEST_F(Dasher, ZeroLengthElements) {
    run(consumer(makeDasher({0, 10}, 0)), "M 0 0 L 30 0");
    expectCalls(calls, "M 10 0 ; L 10.1 0 ; M 20 0 ; L 20.1 0 ; M 30 0 ; L 30.1 0 ; M 0 0 ; L 0.1 0");
}

TEST_F(Dasher, OffsetStartState) {
    makeDasher({10, 5}, 25);
    qvpc::beginPath(env, consumer(dasher));
    EXPECT_EQ(dasher->startIndex, 1);
    EXPECT_EQ(dasher->startRemaining, 5.0f);
    EXPECT_EQ(dasher->startOn, 0);
    qvpc::endPath(env, consumer(dasher));
    // A huge offset ends in the same phase as its remainder, at once.
    dasher->cls->setDash(env, dasher, std::vector<float>{10, 5}.data(), 2, 15e6f + 25);
    qvpc::beginPath(env, consumer(dasher));
    EXPECT_EQ(dasher->startIndex, 1);
    EXPECT_EQ(dasher->startRemaining, 5.0f);
    qvpc::endPath(env, consumer(dasher));
    dasher->cls->setDash(env, dasher, std::vector<float>{10, 5, 3}.data(), 3, 18 * 1000 + 12);
    qvpc::beginPath(env, consumer(dasher));
    EXPECT_EQ(dasher->startIndex, 1);
    EXPECT_EQ(dasher->startRemaining, 3.0f);
    EXPECT_EQ(dasher->startOn, 0);
}

// Without a pattern every call passes, mapped by the output transform; a closed subpath
// not back at its start gets its closing line after the closedSubpath.
TEST_F(Dasher, PassThrough) {
    makeDasher({}, 0);
    float t6[6] = {2, 0, 0, 2, 1, 1};
    dasher->cls->setOutputT6(env, dasher, t6);
    run(consumer(dasher), "M 0 0 L 10 0 Q 10 5 5 5 Z");
    expectCalls(calls, "M 1 1 ; L 21 1 ; Q 21 11 11 11 ; Z ; L 1 1", 0);
}

TEST_F(Dasher, Settings) {
    makeDasher({10, 5}, 0);
    std::vector<float> neg{1, -1}, zeros{0, 0};
    struct Case { const float* dash; int count; float offset; int code; } cases[] = {
        {neg.data(), 2, 0, 35}, {zeros.data(), 2, 0, 35}, {zeros.data(), -1, 0, 35},
        {zeros.data(), 1, -1, 35}, {nullptr, 0, 0, 0},
    };
    for (auto c : cases) {
        env->error = nullptr;
        dasher->cls->setDash(env, dasher, c.dash, c.count, c.offset);
        EXPECT_EQ(env->error ? env->code : 0, c.code);
    }
    env->error = nullptr;
    qvpc::beginPath(env, consumer(dasher));
    dasher->cls->setDash(env, dasher, neg.data(), 1, 0);
    EXPECT_EQ(env->code, 9);
    // A larger pattern than the array holds grows it.
    std::vector<float> longPattern(50, 1.0f);
    dasher->cls->reset(env, dasher);
    env->error = nullptr;
    dasher->cls->setDash(env, dasher, longPattern.data(), 50, 0);
    EXPECT_FALSE(doeEnv_failed(env));
    EXPECT_EQ(dasher->dashCapacity, 50);
}

// The dash transform stretches the pattern with the shape: 10, 5 scaled by 2 on a line of 30.
TEST_F(Dasher, DashTransform) {
    makeDasher({10, 5}, 0);
    float t4[4] = {2, 0, 0, 2};
    dasher->cls->setDashT4(env, dasher, t4);
    run(consumer(dasher), "M 0 0 L 30 0");
    expectCalls(calls, "M 0 0 ; L 20 0");
    calls.clear();
    float singular[4] = {1, 2, 2, 4};
    dasher->cls->setDashT4(env, dasher, singular);
    EXPECT_EQ(env->code, 37);
}

// Dasher into stroker into a recorder: every dash of the line becomes one outline.
TEST_F(Dasher, IntoStroker) {
    makeStroker(2, QV_CAP_BUTT);
    makeDasher({10, 5}, 0, consumer(stroker));
    run(consumer(dasher), "M 0 0 L 30 0");
    expectCalls(calls, "M 15 1 ; L 25 1 ; L 25 -1 ; L 15 -1 ; L 15 1 ; Z ;"
                       " M 0 1 ; L 10 1 ; L 10 -1 ; L 0 -1 ; L 0 1 ; Z");
}

// Non-finite coordinates end: the halving is bounded.
TEST_F(Dasher, NonFiniteCurvesEnd) {
    makeStroker(2, QV_CAP_ROUND);
    makeDasher({3, 2}, 0, consumer(stroker));
    run(consumer(dasher), "M 0 0 C 1e30 nan inf 5 10 0 Q nan 1 3 3 L 5 5 C inf 0 0 0 1 1");
    EXPECT_FALSE(doeEnv_failed(env));
    run(consumer(stroker), "M 0 0 C nan 1 inf 5 10 0 Q 3e38 -3e38 3 3");
    EXPECT_FALSE(doeEnv_failed(env));
    SUCCEED();
}

}  // namespace
