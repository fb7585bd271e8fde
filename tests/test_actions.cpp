// test_actions.cpp - actions and the action manager: timing, eases against
// their formulas, composites (sequence, spawn, repeat, repeat-forever,
// reverse-time), call-back order, blink, tint, and removing nodes or actions
// from inside a call-back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/action.h"
#include "engine/scene/node.h"

using namespace bf;

namespace {

// Sixty of these steps make one second, so frames(30) is half a second, give or take float
// rounding; that is why mid-way positions are compared with a tolerance.
constexpr float kFrame = 1.0f / 60;
// A double, so the reference curves are worked out in higher precision than the float progress
// they are compared with.
constexpr double kReferencePi = 3.14159265358979323846;

// Records every progress value it is given.
class Probe : public ActionInterval {
public:
    // The probe belongs to the autorelease pool. Nothing in frames() drains that pool, so a test
    // can still read `seen` after the manager has dropped the finished action.
    static Probe* create(float duration) {
        Probe* p = new Probe(duration);
        p->autorelease();
        return p;
    }
    // Copies the duration only; a clone starts with an empty record.
    Probe* clone() const override { return create(duration_); }
    void update(float t) override { seen.push_back(t); }
    std::vector<float> seen;

protected:
    explicit Probe(float d) : ActionInterval(d) {}
};

// Gives each test a fresh node while the action manager is shared by the whole process, so
// whatever a test leaves running has to be cleared in TearDown. Time moves only when a test calls
// frames().
class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        node = Node::create();
        // This reference keeps the node alive when a test drains the autorelease pool half-way;
        // TearDown gives it back.
        node->retain();
    }
    void TearDown() override {
        // Must come first: an action left running, such as a repeat-forever, would be stepped by
        // the next test, and its call-back refers to local variables of a test that has ended. The
        // drain comes last, to free what the test created.
        SharedActionManager().removeAllActions();
        node->release();
        DrainAutoreleasePool();
    }
    // Starts an action on a node as a running node would.
    Action* run(Action* a, Node* target = nullptr) {
        // The false means not paused. The fixture's node is never entered by default, so an action
        // given to node->runAction would wait instead of stepping. A null target stands for the
        // fixture's node.
        SharedActionManager().addAction(a, target ? target : node, false);
        return a;
    }
    // Each step is one manager update of dt seconds; one large dt imitates a frame that hangs.
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) SharedActionManager().update(dt);
    }
    // Counts what was handed to the manager: a composite is one action, however many members it
    // holds.
    size_t running(Node* n = nullptr) const {
        return SharedActionManager().numberOfRunningActionsInTarget(n ? n : node);
    }

    Node* node = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

TEST_F(Actions, MoveToEndsExactlyAtItsDuration) {
    node->setPosition(Vec2(0, 0));
    run(MoveTo::create(1.0f, Vec2(100, 40)));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-3);
    EXPECT_EQ(running(), 1u);
    frames(30);
    // Compared exactly, unlike the half-way point: the last step passes progress 1 and not the
    // rounded sum of sixty frames.
    EXPECT_EQ(node->getPosition(), Vec2(100, 40));
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, LastStepCallsUpdateOneOnce) {
    Probe* p = Probe::create(0.5f);
    run(p);
    frames(1, 0.2f);
    // The first step gives 0.2 / 0.5 = 0.4. This one brings the elapsed time to 10.2 s, far past
    // the end, and must be cut to exactly 1 instead of passing on 20.4.
    frames(1, 10.0f);
    frames(3, 0.2f);  // done: no more updates
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(p->seen.size(), 2u);
    EXPECT_FLOAT_EQ(p->seen[0], 0.4f);
    EXPECT_EQ(p->seen[1], 1.0f);
}

TEST_F(Actions, PropertyActionsReachTheirGoals) {
    // One row per action: setup puts the node in a known state, make builds the action only when
    // its row runs, and check reads the result.
    struct Case {
        const char* name;
        std::function<void(Node*)> setup;
        std::function<FiniteTimeAction*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"MoveBy", [](Node* n) { n->setPosition(Vec2(5, 5)); }, [] { return MoveBy::create(0.5f, Vec2(10, -5)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, 0)); }},
        {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.5f, 100); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.5f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.5f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"ScaleTo", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(0.5f, 0.8f, 1.2f); },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.8f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 1.2f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(0.5f, 2.0f); },
         [](Node* n) {
             // ScaleBy multiplies the current scale, 1.5 * 2 = 3, where ScaleTo above sets it
             // outright.
             EXPECT_FLOAT_EQ(n->getScaleX(), 3.0f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);
         }},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(0.5f, 90); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 100.0f); }},
        // 10° to 350° the short way is -20°, ending at -10°.
        {"RotateTo", [](Node* n) { n->setRotation(10); }, [] { return RotateTo::create(0.5f, 350); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -10.0f); }},
        {"Place", [](Node* n) {}, [] { return Place::create(Vec2(7, 8)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"Hide", [](Node* n) { n->setVisible(true); }, [] { return Hide::create(); },
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ToggleVisibility", [](Node* n) { n->setVisible(true); }, [] { return ToggleVisibility::create(); },
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, so no state leaks from one action to the next. The pool still
        // holds it after its action has finished, which lets check read it.
        Node* n = Node::create();
        c.setup(n);
        run(c.make(), n);
        // 31 frames are about 0.517 s, one frame more than the 0.5 s durations need, so rounding
        // can't leave an action unfinished.
        frames(31);
        c.check(n);
        EXPECT_EQ(running(n), 0u);
    }
}

TEST_F(Actions, TintToAndTintBy) {
    node->setColor(Color3B::white());
    run(TintTo::create(1.0f, Color3B(192, 128, 0)));
    frames(1, 0.5f);
    // The other channels also land on a half: green is 191.5 and blue 127.5, so cutting off the
    // fraction would fail in all three.
    EXPECT_EQ(node->getColor(), Color3B(224, 192, 128));  // 223.5 rounds up
    frames(1, 0.5f);
    EXPECT_EQ(node->getColor(), Color3B(192, 128, 0));

    // Set only after the first tint has ended; a tint still running would overwrite this start
    // colour.
    node->setColor(Color3B(150, 250, 10));
    run(TintBy::create(1.0f, -100, 20, -30));  // green and blue clamp
    frames(1, 1.0f);
    // Red is 150 - 100 = 50, green 250 + 20 = 270 is held at 255, and blue 10 - 30 = -20 is held
    // at 0 instead of wrapping round.
    EXPECT_EQ(node->getColor(), Color3B(50, 255, 0));
}

// ---------------------------------------------------------------------------
// Eases against their formulas
// ---------------------------------------------------------------------------

namespace {

// Four parabolas of the same steepness, each shifted so that its lowest point lies inside its own
// stretch of time. For t = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.0455, its square
// times 7.5625 is 0.015625, and adding 0.75 gives 0.765625.
double bounceOutRef(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

}  // namespace

TEST_F(Actions, EasesFollowTheirFormulas) {
    // The expected defaults: s sets how far the back curves overshoot and p is the period of the
    // elastic ones. Changing a default in the engine makes the rows with parameter -1 fail.
    const double s = 1.70158, p = 0.3;
    struct Case {
        EaseKind kind;
        float parameter;  // < 0: the kind's default
        std::function<double(double)> f;
    };
    const Case cases[] = {
        {EaseKind::In, 2, [](double t) { return t * t; }},
        {EaseKind::In, 0.2f, [](double t) { return std::pow(t, 0.2); }},
        {EaseKind::In, -1, [](double t) { return t * t; }},
        {EaseKind::Out, 3, [](double t) { return std::cbrt(t); }},
        {EaseKind::Out, -1, [](double t) { return std::sqrt(t); }},
        {EaseKind::InOut, 2, [](double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }},
        {EaseKind::ExponentialIn, -1, [](double t) { return std::pow(2, 10 * (t - 1)) - 0.001; }},
        {EaseKind::ExponentialOut, -1, [](double t) { return 1 - std::pow(2, -10 * t); }},
        {EaseKind::ExponentialInOut, -1,
         [](double t) { return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, 10 - 20 * t); }},
        {EaseKind::SineIn, -1, [](double t) { return 1 - std::cos(t * kReferencePi / 2); }},
        {EaseKind::SineOut, -1, [](double t) { return std::sin(t * kReferencePi / 2); }},
        {EaseKind::SineInOut, -1, [](double t) { return (1 - std::cos(t * kReferencePi)) / 2; }},
        {EaseKind::BackIn, -1, [s](double t) { return t * t * ((s + 1) * t - s); }},
        {EaseKind::BackOut, -1,
         [s](double t) {
             // u runs from -1 to 0, which measures the curve back from its end. At t = 0.5 the
             // result is 0.25 * (2.70158 * -0.5 + 1.70158) + 1, about 1.088, so progress above 1
             // is expected here.
             double u = t - 1;
             return u * u * ((s + 1) * u + s) + 1;
         }},
        {EaseKind::ElasticIn, -1,
         [p](double t) {
             // Elastic progress may drop below 0: at t = 0.5 the sine is 0.5 and the factor in
             // front -1/32, which gives -0.015625.
             double u = t - 1;
             return -std::pow(2, 10 * u) * std::sin((u - p / 4) * 2 * kReferencePi / p);
         }},
        {EaseKind::ElasticOut, -1,
         [p](double t) { return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kReferencePi / p) + 1; }},
        {EaseKind::ElasticOut, 0.5f,
         [](double t) { return std::pow(2, -10 * t) * std::sin((t - 0.5 / 4) * 2 * kReferencePi / 0.5) + 1; }},
        {EaseKind::BounceIn, -1, [](double t) { return 1 - bounceOutRef(1 - t); }},
        {EaseKind::BounceOut, -1, bounceOutRef},
    };
    // Lies on both sides of the 0.5 where the in-out curves change formula, and touches all four
    // bounce arcs, whose borders are near 0.364, 0.727 and 0.909. The ends 0 and 1 are checked
    // separately below.
    const float times[] = {0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.95f};
    for (const Case& c : cases) {
        // The parameter is part of the trace because some kinds appear in several rows.
        SCOPED_TRACE(std::string(EaseKindName(c.kind)) + " " + std::to_string(c.parameter));
        // As the inner action, the probe receives the eased progress itself, so its last entry is
        // the value of the curve.
        Probe* probe = Probe::create(1.0f);
        Ease* eased = c.parameter < 0 ? Ease::create(c.kind, probe) : Ease::create(c.kind, probe, c.parameter);
        ASSERT_NE(eased, nullptr);
        EXPECT_EQ(eased->getDuration(), 1.0f);
        // Started by hand instead of through the manager, so update() gets exactly the chosen t
        // and no sum of frame times. The stop() at the end of the loop closes this start.
        eased->startWithTarget(node);
        for (float t : times) {
            eased->update(t);
            EXPECT_NEAR(probe->seen.back(), c.f(t), 1e-4) << "t = " << t;
            // The plain curve is the same function the action uses.
            EXPECT_NEAR(EaseValue(c.kind, t, eased->parameter()), c.f(t), 1e-4) << "t = " << t;
        }
        // Every ease starts at 0 and ends exactly at 1, so actions end where told.
        eased->update(0.0f);
        // Some formulas miss their ends, so the ends need handling of their own. Exponential-in
        // gives 2^-10 - 0.001, about -0.00002, at 0, which is outside this tolerance, and 0.999 at
        // 1.
        EXPECT_NEAR(probe->seen.back(), 0.0f, 1e-6);
        eased->update(1.0f);
        EXPECT_EQ(probe->seen.back(), 1.0f);
        eased->stop();
    }
    EXPECT_EQ(Ease::create(EaseKind::SineIn, nullptr), nullptr);  // nothing to ease: refused, logged
}

TEST_F(Actions, EaseReversesToTheMirroredKindAndClonesWhole) {
    // Kinds that come in pairs are listed in both directions; the in-out kinds are their own
    // mirror.
    const struct {
        EaseKind kind, reversed;
    } cases[] = {
        {EaseKind::In, EaseKind::Out},
        {EaseKind::Out, EaseKind::In},
        {EaseKind::InOut, EaseKind::InOut},
        {EaseKind::ExponentialIn, EaseKind::ExponentialOut},
        {EaseKind::ExponentialOut, EaseKind::ExponentialIn},
        {EaseKind::ExponentialInOut, EaseKind::ExponentialInOut},
        {EaseKind::SineIn, EaseKind::SineOut},
        {EaseKind::SineOut, EaseKind::SineIn},
        {EaseKind::SineInOut, EaseKind::SineInOut},
        {EaseKind::BackIn, EaseKind::BackOut},
        {EaseKind::BackOut, EaseKind::BackIn},
        {EaseKind::ElasticIn, EaseKind::ElasticOut},
        {EaseKind::ElasticOut, EaseKind::ElasticIn},
        {EaseKind::BounceIn, EaseKind::BounceOut},
        {EaseKind::BounceOut, EaseKind::BounceIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EaseKindName(c.kind));
        // The same unusual 0.7 goes to each kind, so a reverse or clone that fell back to a
        // default parameter would show.
        Ease* eased = Ease::create(c.kind, MoveBy::create(0.5f, Vec2(10, 0)), 0.7f);
        // reverse() is declared to return a more general type, so the cast also checks that the
        // result is still an ease.
        auto* back = dynamic_cast<Ease*>(eased->reverse());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind(), c.reversed);
        EXPECT_EQ(back->parameter(), 0.7f);
        EXPECT_FLOAT_EQ(back->getDuration(), 0.5f);
        auto* innerBack = dynamic_cast<MoveBy*>(back->getInnerAction());
        ASSERT_NE(innerBack, nullptr);  // the inner action reversed too: MoveBy of -10

        Ease* copy = eased->clone();
        EXPECT_EQ(copy->kind(), c.kind);
        EXPECT_EQ(copy->parameter(), 0.7f);
        // The clone needs an inner action of its own; a shared one would mix the start values and
        // progress of two runs.
        EXPECT_NE(copy->getInnerAction(), eased->getInnerAction());
    }
    // An ease of an action without a reverse has none either.
    EXPECT_EQ(Ease::create(EaseKind::SineIn, MoveTo::create(1, Vec2()))->reverse(), nullptr);
    // The reversed ease played after the ease brings the node back.
    node->setPosition(Vec2(0, 0));
    Ease* there = Ease::create(EaseKind::BackOut, MoveBy::create(0.5f, Vec2(40, 0)));
    // The reverse is made before either action has started, so it can't depend on a recorded start
    // position.
    run(Sequence::create(there, there->reverse()));
    frames(1, 0.5f);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-4);
    frames(1, 0.5f);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-4);
}

TEST_F(Actions, EasedActionStillEndsAtItsGoal) {
    // Starting from 0 towards 1 makes the node's scale equal to the eased progress. Half-way
    // through the time that is 2^-5 - 0.001, about 0.03, well under the limit of 0.1.
    node->setScale(0);
    run(Ease::create(EaseKind::ExponentialIn, ScaleTo::create(0.5f, 1.0f)));
    frames(15);
    EXPECT_LT(node->getScale(), 0.1f);  // exponential: slow start
    frames(15);
    EXPECT_EQ(node->getScale(), 1.0f);
}

// ---------------------------------------------------------------------------
// Composites
// ---------------------------------------------------------------------------

TEST_F(Actions, SequenceRunsMembersInOrderAndCarriesOvershoot) {
    std::vector<std::string> log;
    node->setPosition(Vec2(0, 0));
    run(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { log.push_back("a"); }),
                         MoveBy::create(0.5f, Vec2(0, 10)), CallFunc::create([&] { log.push_back("b"); })));
    frames(1, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4);
    EXPECT_TRUE(log.empty());
    // The time is now 2.25 s against a total of 1 s. The first move must still be brought to its
    // end before the second one starts, or x would stay short of 10.
    frames(1, 2.0f);  // one big frame passes through every member
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, SequenceHandlesInstantAndZeroDurationMembers) {
    std::vector<int> log;
    // The number is captured by value because mark has returned by the time the call-back runs;
    // the log is shared by reference.
    auto mark = [&log](int i) { return CallFunc::create([&log, i] { log.push_back(i); }); };
    node->setPosition(Vec2(0, 0));
    // The members add up to 0.3 s. The delay and the move of length 0 have no progress to divide
    // out: a 0 / 0 would end up as a position that fails the checks below.
    run(Sequence::create(std::vector<FiniteTimeAction*>{mark(1), mark(2), DelayTime::create(0.1f), mark(3),
                                                        DelayTime::create(0), MoveTo::create(0, Vec2(0, 0)), mark(4),
                                                        MoveTo::create(0.2f, Vec2(100, 0)), mark(5)}));
    frames(1, 0.01f);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));  // instants at the start run in the first frame
    frames(1, 0.14f);                          // 0.15 s: past the delay, a quarter into the move
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    // 0.15 s less the 0.1 s delay leaves 0.05 s of the 0.2 s move, a quarter of 100.
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-3);
    frames(1, 0.15f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(Actions, SequenceOfInstantsRunsInOneFrame) {
    std::vector<int> log;
    // Each call-back reads what the instant before it did: -2 proves that Hide had already taken
    // effect, 3 that Show had.
    run(Sequence::create(CallFunc::create([&] { log.push_back(1); }), Hide::create(),
                         CallFunc::create([&] { log.push_back(node->isVisible() ? 2 : -2); }), Show::create(),
                         CallFunc::create([&] { log.push_back(node->isVisible() ? 3 : -3); })));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, SpawnRunsMembersTogetherOnTheirOwnDurations) {
    int called = 0;
    node->setPosition(Vec2(0, 0));
    node->setOpacity(255);
    Spawn* spawn =
        Spawn::create(MoveTo::create(1.0f, Vec2(100, 0)), FadeTo::create(0.5f, 0), CallFunc::create([&] { ++called; }));
    // A spawn lasts as long as its longest member.
    EXPECT_EQ(spawn->getDuration(), 1.0f);
    run(spawn);
    frames(1, 0.25f);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-4);
    EXPECT_EQ(node->getOpacity(), 128);  // 127.5 rounds up
    frames(1, 0.5f);
    // At 0.75 s the fade has been over for 0.25 s and must hold its goal while the move goes on.
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 75.0f, 1e-4);
    frames(1, 0.25f);
    EXPECT_EQ(node->getPositionX(), 100.0f);
    // The call-back ran in the first frame and must not run again when the spawn finishes.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, OvershootingEaseReachesMembersSpanningTheSpawn) {
    node->setPosition(Vec2(0, 0));
    node->setOpacity(0);
    ActionInterval* eased =
        Ease::create(EaseKind::BackOut, Spawn::create(MoveBy::create(1.0f, Vec2(100, 0)), FadeIn::create(0.2f)));
    run(eased);
    frames(1, 0.6f);  // back-out is above 1 here
    // Back-out at 0.6 is about 1.099, so the move, which is as long as the spawn, stands near 110.
    EXPECT_GT(node->getPositionX(), 100.0f);
    // The shorter fade ended long before; its opacity has to stay at the full value and not follow
    // the overshoot.
    EXPECT_EQ(node->getOpacity(), 255);
    frames(1, 0.4f);
    EXPECT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(Actions, NodeActionsWaitUntilTheNodeRuns) {
    node->setPosition(Vec2(0, 0));
    // Goes through the node instead of the fixture's run(), since the waiting is what is tested:
    // the action is counted but doesn't step.
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(30);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->onEnter();
    frames(30);
    // Only the 30 frames after onEnter count, 0.5 * 60 = 30; the waiting time isn't caught up.
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    node->onExit();
}

TEST_F(Actions, RepeatRunsItsCountEvenAcrossBigFrames) {
    int count = 0;
    node->setPosition(Vec2(0, 0));
    run(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++count; })), 5));
    // Three whole rounds of 0.1 s and half of a fourth: three calls, and 3 + 0.5 = 3.5 because
    // each round moves on from where the last one ended.
    frames(1, 0.35f);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(node->getPositionX(), 3.5f, 1e-4);
    // Time enough for ten more rounds, but only the two still owed may run.
    frames(1, 1.0f);
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4);
    EXPECT_EQ(running(), 0u);

    // Zero repetitions (a shake of 0 jolts) finish at once without effect.
    run(Repeat::create(CallFunc::create([&] { ++count; }), 0));
    frames(1);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, RepeatForeverKeepsItsRhythmAndNeverEnds) {
    int count = 0;
    run(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++count; }))));
    frames(60);
    // One second holds four rounds of 0.25 s; the fourth ends right at the last frame, so time
    // lost at a restart would leave the count at 3.
    EXPECT_EQ(count, 4);
    frames(1, 1.0f);
    // A single frame of one second has to run four whole rounds, not just one.
    EXPECT_EQ(count, 8);
    frames(1, 0.1f);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(running(), 1u);
}

TEST_F(Actions, ReverseTimePlaysBackwards) {
    node->setPosition(Vec2(0, 0));
    run(ReverseTime::create(MoveBy::create(1.0f, Vec2(100, 0))));
    frames(1, 0.25f);
    // After a quarter of the time the inner move is at progress 1 - 0.25 = 0.75; the node jumps
    // ahead and then travels back to its start.
    EXPECT_NEAR(node->getPositionX(), 75.0f, 1e-4);
    frames(1, 0.75f);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(Actions, ReversesUndoTheirActions) {
    node->setPosition(Vec2(3, 4));
    node->setScale(2);
    node->setRotation(30);
    Sequence* seq =
        Sequence::create(MoveBy::create(0.2f, Vec2(10, 20)), ScaleBy::create(0.2f, 4.0f),
                         Ease::create(EaseKind::In, RotateBy::create(0.2f, 90), 2), DelayTime::create(0.1f));
    ActionInterval* back = seq->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), seq->getDuration());
    // The scale goes from 2 to 8 and back, the rotation from 30 to 120 and back. The 5 s frame
    // below covers both halves, 1.4 s in all.
    run(Sequence::create(seq, back));
    frames(1, 5.0f);
    EXPECT_NEAR(node->getPositionX(), 3.0f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 4.0f, 1e-4);
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-5);
    EXPECT_NEAR(node->getRotation(), 30.0f, 1e-4);
    // Absolute actions have no reverse, and neither has a sequence holding one.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(DelayTime::create(1), MoveTo::create(1, Vec2()))->reverse(), nullptr);
}

TEST_F(Actions, CloneIsIndependentOfTheOriginal) {
    Node* other = Node::create();
    node->setPosition(Vec2(0, 0));
    other->setPosition(Vec2(50, 0));
    MoveBy* move = MoveBy::create(1.0f, Vec2(10, 0));
    run(move);
    // Cloned after the original was handed to the manager: the copy must take over neither its
    // target nor its start, and so moves from 50 to 60.
    run(move->clone(), other);
    frames(60);
    EXPECT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(other->getPositionX(), 60.0f);
}

// ---------------------------------------------------------------------------
// Blink
// ---------------------------------------------------------------------------

TEST_F(Actions, BlinkTogglesAndRestoresVisibility) {
    node->setVisible(true);
    run(Blink::create(1.0f, 2));  // two slices of 0.5 s: hidden, then shown, in each
    // The steps are differences; summed up they are 0.1, 0.3, 0.6 and 0.8 s, one moment in each
    // hidden and shown quarter.
    const struct {
        float dt;
        bool visible;
    } steps[] = {{0.1f, false}, {0.2f, true}, {0.3f, false}, {0.2f, true}};
    for (const auto& s : steps) {
        frames(1, s.dt);
        EXPECT_EQ(node->isVisible(), s.visible);
    }
    frames(1, 0.25f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(running(), 0u);

    // Stopped while hidden, it shows the node again.
    run(RepeatForever::create(Blink::create(1.0f, 1)));
    frames(1, 0.2f);
    EXPECT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());

    // A hidden node stays hidden once a blink ends, even across RepeatForever cycles.
    node->setVisible(false);
    run(RepeatForever::create(Blink::create(1.0f, 1)));
    // One frame passes two whole cycles and stops 0.7 s into the third, so the blink restarts
    // twice within it.
    frames(1, 2.7f);
    frames(1, 0.1f);  // 2.8: in the shown half
    EXPECT_TRUE(node->isVisible());
    node->stopAllActions();
    // Each cycle ends in its shown half. A restart that took this momentary state for the original
    // one would leave the node visible here.
    EXPECT_FALSE(node->isVisible());
}

// ---------------------------------------------------------------------------
// Manager: tags, pausing, lifetime, removal from inside call-backs
// ---------------------------------------------------------------------------

TEST_F(Actions, TagsAndPausing) {
    Action* a = run(DelayTime::create(1));
    // Tagged after it was added, so the lookup has to read the tag the action has now.
    a->setTag(7);
    EXPECT_EQ(SharedActionManager().getActionByTag(7, node), a);
    EXPECT_EQ(SharedActionManager().getActionByTag(8, node), nullptr);

    node->setPosition(Vec2(0, 0));
    run(MoveBy::create(1.0f, Vec2(60, 0)));
    // Pauses the delay as well as the move, since both belong to this target.
    SharedActionManager().pauseTarget(node);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    SharedActionManager().resumeTarget(node);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);

    // The one-second delay has run for only half a second, so this removes a live action; the
    // untagged move is the one left over.
    SharedActionManager().removeActionByTag(7, node);
    EXPECT_EQ(SharedActionManager().getActionByTag(7, node), nullptr);
    EXPECT_EQ(running(), 1u);
}

namespace {

// A node that reports its destruction.
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* destroyed) {
        TrackedNode* n = new TrackedNode();
        n->destroyed_ = destroyed;
        n->autorelease();
        return n;
    }
    ~TrackedNode() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

}  // namespace

TEST_F(Actions, ManagerKeepsTheNodeAliveWhileItHasActions) {
    bool destroyed = false;
    TrackedNode* n = TrackedNode::create(&destroyed);
    run(DelayTime::create(0.5f), n);
    // Drops the references that create() left in the pool. The fixture's own node survives because
    // SetUp retained it.
    DrainAutoreleasePool();  // only the manager holds it now
    EXPECT_FALSE(destroyed);
    frames(1, 0.1f);
    EXPECT_EQ(running(n), 1u);
    frames(1, 0.5f);  // done: the node lives to the end of the frame
    EXPECT_FALSE(destroyed);
    DrainAutoreleasePool();
    EXPECT_TRUE(destroyed);
}

TEST_F(Actions, CallbackRemovingItsNodeIsSafe) {
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    int after = 0, sibling = 0;
    child->setPosition(Vec2(0, 0));
    // The child leaves its parent while the manager is in the middle of this very sequence. The
    // one-second frame would be long enough for the rest, so `after` staying 0 shows that the
    // sequence was cut off.
    run(Sequence::create(CallFunc::create([child] { child->removeFromParent(); }), CallFunc::create([&] { ++after; }),
                         MoveBy::create(0.1f, Vec2(5, 0))),
        child);
    run(CallFunc::create([&] { ++sibling; }), child);  // stopped with its node before its turn
    frames(1, 1.0f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(sibling, 0);
    // More updates after the removal would run into an entry for the child that had been left
    // behind.
    frames(3);
    parent->release();
}

TEST_F(Actions, RemoveSelfStopsTheRestOfTheSequence) {
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    int after = 0;
    run(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })), child);
    // Still within the 0.1 s delay, so the child has to be there; the next frame is long enough
    // for the whole sequence.
    frames(1, 0.05f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frames(1, 1.0f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
    parent->release();
}

TEST_F(Actions, CallbackRemovingOtherActionsIsSafe) {
    Node* other = Node::create();
    other->setPosition(Vec2(0, 0));
    std::vector<std::string> log;
    // node's call-back stops other's move (stepped later in the same frame)
    // and starts a new action on other, which first steps next frame.
    run(CallFunc::create([&] {
        log.push_back("stop");
        other->stopAllActions();
        run(CallFunc::create([&] { log.push_back("new"); }), other);
    }));
    // Added after the call-back on node, which puts it later in the frame. If it weren't stopped,
    // the half-second step would bring x to 5.
    run(MoveBy::create(1.0f, Vec2(10, 0)), other);
    frames(1, 0.5f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "new"}));
}

TEST_F(Actions, ActionsOfANodeRunInTheOrderAdded) {
    std::vector<int> log;
    // i is captured by value, because the call-backs run only after the loop has ended.
    for (int i = 0; i < 4; ++i) run(CallFunc::create([&log, i] { log.push_back(i); }));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}
