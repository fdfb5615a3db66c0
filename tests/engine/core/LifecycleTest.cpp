/*
 * Checks when the runtime calls the hooks of components, and in which order, along with lookups,
 * timers, time and transforms. Recorder components append each hook call to one shared list; a
 * test changes something, steps the runtime by hand with Frame, and compares what Take returns
 * with the expected sequence. A frame of length 0 runs Start, Update and LateUpdate without a
 * fixed step, which keeps those lists short. The end of the file checks services that are created
 * while the runtime is walking through them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace kemudi;

namespace {
// Global so that it outlives the recorders, which still report OnDestroy as they go away. SetUp
// empties it, so nothing is left over from an earlier test.
std::vector<std::string> gCalls;

// Records every hook it receives as "<tag>.<Hook>".
class Recorder : public Behaviour {
public:
    std::string id;
    // Run after the hook has been recorded, so whatever they set off appears behind the hook that
    // caused it.
    std::function<void()> onStart, onUpdate, onAwake;
    explicit Recorder(std::string i = "") : id(std::move(i)) {}

private:
    void Rec(const char* hook) { gCalls.push_back(id + "." + hook); }
    void Awake() override {
        Rec("Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override {
        Rec("Start");
        if (onStart) onStart();
    }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override {
        Rec("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    // Constructed before the test body runs; GameObject::Create takes no runtime as an argument,
    // so one must exist by then.
    Runtime rt;
    // Empties the list as it returns it, so each comparison covers just the calls since the last
    // one.
    std::vector<std::string> Take() {
        auto c = gCalls;
        gCalls.clear();
        return c;
    }
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(Lifecycle, FirstFrameOrderAndPerStepCalls) {
    auto& go = GameObject::Create("A");
    go.AddComponent<Recorder>("a");
    go.AddComponent<Recorder>("b");
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    rt.Frame(0.02f);
    EXPECT_EQ(Take(), (V{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                         "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    rt.Frame(0.05f);  // 0.05 s holds two fixed steps, the rest carries over
    EXPECT_EQ(Take(), (V{"a.FixedUpdate", "b.FixedUpdate", "a.FixedUpdate", "b.FixedUpdate",
                         "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    rt.Frame(0.01f);  // 0.01 + 0.01 carried: one more step
    // Without a fixed step the frame would have opened with "a.Update", so the first entry is
    // enough to tell.
    EXPECT_EQ(Take()[0], "a.FixedUpdate");
}

TEST_F(Lifecycle, InstantiatedDuringStartStartsAfterTheWaitingOnes) {
    auto& go = GameObject::Create("A");
    auto& a = go.AddComponent<Recorder>("a");
    // Creating C runs its Awake and OnEnable right inside a's Start. Its own Start joins the queue
    // behind b, yet still comes before the first Update of this frame.
    a.onStart = [] { GameObject::Create("C").AddComponent<Recorder>("c"); };
    GameObject::Create("B").AddComponent<Recorder>("b");
    // Drops the Awake and OnEnable calls of a and b.
    Take();
    rt.Frame(0.0f);
    EXPECT_EQ(Take(), (V{"a.Start", "c.Awake", "c.OnEnable", "b.Start", "c.Start", "a.Update",
                         "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivationDisablingAndDestruction) {
    auto& parent = GameObject::Create("P");
    auto& child = GameObject::Create("C", &parent.transform());
    auto& p = parent.AddComponent<Recorder>("p");
    child.AddComponent<Recorder>("c");
    rt.Frame(0.0f);
    Take();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // Only the parent was switched off: the child keeps its own flag, which is how it comes back
    // together with the parent.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_EQ(Take(), (V{"p.OnDisable", "c.OnDisable"}));
    rt.Frame(0.0f);
    EXPECT_TRUE(Take().empty());  // inactive objects get no calls
    parent.SetActive(true);
    EXPECT_EQ(Take(), (V{"p.OnEnable", "c.OnEnable"}));

    // Disables one component and not its object, so the child goes on getting calls.
    p.SetEnabled(false);
    EXPECT_EQ(Take(), (V{"p.OnDisable"}));
    rt.Frame(0.0f);
    EXPECT_EQ(Take(), (V{"c.Update", "c.LateUpdate"}));
    p.SetEnabled(true);
    Take();

    // These references do not keep their targets alive; they turn false, and Get returns null,
    // once the target is destroyed.
    Ref<GameObject> childRef(child);
    Ref<Recorder> recRef(p);
    Destroy(parent);
    EXPECT_TRUE(childRef);  // takes effect at the end of the frame
    rt.Frame(0.0f);
    // The doomed objects still get a full frame. Then OnDisable runs for the whole family before
    // the first OnDestroy.
    EXPECT_EQ(Take(), (V{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable",
                         "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(recRef.Get(), nullptr);
    EXPECT_EQ(GameObject::Find("C"), nullptr);
}

// Switching behaviours on and off in the middle of a sweep: one switched on before the
// current one waits for the next frame, one behind it is called, one switched off is not,
// one destroyed is called until the frame ends; components without per-frame hooks in
// between change nothing.
TEST_F(Lifecycle, ChangesDuringASweepKeepCreationOrder) {
    class Plain : public Component {};
    std::vector<Recorder*> r;
    for (const char* id : {"a", "b", "c", "d", "e", "f"}) {
        auto& go = GameObject::Create(id);
        go.AddComponent<Plain>();
        // A Plain sits on either side of each recorder, so recorders are not neighbours in
        // creation order.
        r.push_back(&go.AddComponent<Recorder>(id));
        go.AddComponent<Plain>();
    }
    rt.Frame(0.0f);
    r[1]->SetEnabled(false);
    r[4]->SetEnabled(false);
    // The sweep stands at c when this runs: b is already behind it, while d, e and f are still to
    // come.
    r[2]->onUpdate = [&] {
        r[1]->SetEnabled(true);
        r[4]->SetEnabled(true);
        r[3]->SetEnabled(false);
        Destroy(r[5]->gameObject());
        // Cleared so that the next frame does not repeat the changes, by which time r[5] points to
        // a destroyed component.
        r[2]->onUpdate = nullptr;
    };
    Take();
    rt.Frame(0.0f);
    // b missed the Update sweep but is in time for LateUpdate, a sweep of its own. Neither b nor e
    // gets a second Start, since both had theirs in the first frame.
    EXPECT_EQ(Take(), (V{"a.Update", "c.Update", "b.OnEnable", "e.OnEnable", "d.OnDisable",
                         "e.Update", "f.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
                         "e.LateUpdate", "f.LateUpdate", "f.OnDisable", "f.OnDestroy"}));
    rt.Frame(0.02f);
    // Once back on, b and e take their old places by creation, not places at the end.
    EXPECT_EQ(Take(), (V{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "e.FixedUpdate",
                         "a.Update", "b.Update", "c.Update", "e.Update", "a.LateUpdate",
                         "b.LateUpdate", "c.LateUpdate", "e.LateUpdate"}));
}

// A component gets per-frame calls only for the hooks it overrides, and none while it
// cannot run.
TEST_F(Lifecycle, PerFrameListsHoldOnlyOverriddenHooks) {
    class Plain : public Component {};
    class UpdateOnly : public Behaviour {
    public:
        int updates = 0;
        void Update() override { ++updates; }
    };
    for (int i = 0; i < 100; ++i) GameObject::Create("Plain").AddComponent<Plain>();
    auto& go = GameObject::Create("U");
    auto& u = go.AddComponent<UpdateOnly>();
    rt.Frame(0.02f);  // the first calls find the empty hooks
    // The 100 Plain components leave no entry, and UpdateOnly leaves one, for Update.
    EXPECT_EQ(rt.PerFrameEntries(), 1u);
    go.SetActive(false);
    EXPECT_EQ(rt.PerFrameEntries(), 0u);
    rt.Frame(0.02f);
    go.SetActive(true);
    rt.Frame(0.02f);
    EXPECT_EQ(rt.PerFrameEntries(), 1u);
    // One update each for the first and third frames; the object was inactive in the second.
    EXPECT_EQ(u.updates, 2);
}

TEST_F(Lifecycle, InactiveObjectAwakensOnFirstActivation) {
    auto& go = GameObject::Create("A");
    go.SetActive(false);
    go.AddComponent<Recorder>("a");
    rt.Frame(0.0f);
    EXPECT_TRUE(Take().empty());
    // Awake was held back while the object was inactive and now runs together with OnEnable. Start
    // still waits for the next frame.
    go.SetActive(true);
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
    rt.Frame(0.0f);
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
    auto& go = GameObject::Create("A");
    auto& a = go.AddComponent<Recorder>("a");
    a.SetEnabled(false);
    rt.Frame(0.0f);
    // Awake and OnEnable ran as the component was added. Being disabled before its first frame
    // postpones Start but does not cancel it.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    a.SetEnabled(true);
    rt.Frame(0.0f);
    EXPECT_EQ(Take(), (V{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

// The lookup by tag keeps creation order whatever order the tags were given in, and follows
// retagging, deactivation and destruction.
TEST_F(Lifecycle, LookupByTagFollowsTagWritesInCreationOrder) {
    auto& first = GameObject::Create("First");
    auto& second = GameObject::Create("Second");
    auto& third = GameObject::Create("Third", &first.transform());
    using V = std::vector<GameObject*>;
    // Tagged in reverse, so a lookup that listed objects in the order of tagging would fail.
    third.tag = "Car";
    second.tag = "Car";
    first.tag = "Car";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&first, &second, &third}));
    first.tag = "Player";
    EXPECT_EQ(GameObject::FindWithTag("Car"), &second);
    EXPECT_EQ(GameObject::FindWithTag("Player"), &first);
    first.tag = "Car";  // back again: listed once
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&first, &second, &third}));
    first.SetActive(false);  // its child goes with it
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&second}));
    first.SetActive(true);
    Destroy(second);
    // A destroyed object leaves the lookup at once, although its destruction waits for the end of
    // the frame.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&first, &third}));
    rt.Frame(0.0f);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&first, &third}));
    third.tag = "Untagged";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car"), (V{&first}));
    // "Untagged" can be looked up like any other tag; first is "Car" and second is gone, which
    // leaves third.
    EXPECT_EQ(GameObject::FindWithTag("Untagged"), &third);
    EXPECT_EQ(GameObject::FindWithTag("Nothing"), nullptr);
}

TEST_F(Lifecycle, LookupsByTagNameTypeAndPath) {
    auto& a = GameObject::Create("Bus");
    a.tag = "Player";
    auto& mods = GameObject::Create("Mods", &a.transform());
    auto& spoiler = GameObject::Create("Spoiler_0", &mods.transform());
    spoiler.AddComponent<Recorder>("s");
    auto& b = GameObject::Create("Van");
    b.tag = "Player";
    EXPECT_EQ(GameObject::FindWithTag("Player"), &a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    // This path starts below the transform it is called on. GameObject::Find takes a path from the
    // root, or a bare name at any depth.
    EXPECT_EQ(a.transform().Find("Mods/Spoiler_0"), &spoiler.transform());
    EXPECT_EQ(GameObject::Find("Bus/Mods/Spoiler_0"), &spoiler);
    EXPECT_EQ(GameObject::Find("Spoiler_0"), &spoiler);
    EXPECT_NE(a.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(spoiler.GetComponentInParent<Recorder>(), spoiler.GetComponent<Recorder>());
    // Switching off the middle object also hides the spoiler below it, whose own flag stays on.
    mods.SetActive(false);
    EXPECT_EQ(GameObject::Find("Spoiler_0"), nullptr);  // only active ones
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(a.GetComponentInChildren<Recorder>(true), nullptr);  // unless asked
    EXPECT_NE(a.transform().Find("Mods/Spoiler_0"), nullptr);      // paths see inactive ones
}

TEST_F(Lifecycle, TimersFireAfterTheirDelayAndCanBeCancelled) {
    auto& go = GameObject::Create("A");
    auto& a = go.AddComponent<Recorder>("a");
    int fired = 0, repeated = 0;
    a.Invoke([&] { ++fired; }, 0.1f);
    // Adds 100 if it ever fires, so a failed cancel could not be mistaken for the timer above.
    auto cancelled = a.Invoke([&] { fired += 100; }, 0.1f);
    a.Invoke([&] { ++repeated; }, 0.0f, 0.05f);
    a.CancelInvoke(cancelled);
    // 4 * 0.02 = 0.08 s falls short of the 0.1 s delay; two more frames reach 0.12 s.
    rt.Frames(4, 0.02f);
    EXPECT_EQ(fired, 0);
    rt.Frames(2, 0.02f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(repeated, 3);  // at 0, 0.05, 0.10
    Destroy(go);
    rt.Frames(10, 0.02f);
    EXPECT_EQ(repeated, 3);  // timers go with their component
}

TEST_F(Lifecycle, TimeIsSteppedByHandAndScaled) {
    rt.Frames(10, 0.1f);
    EXPECT_NEAR(Time::Elapsed(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::RealTime(), 1.0f, 1e-5f);
    Time::SetTimeScale(0.5f);
    rt.Frame(0.1f);
    // The scale halves the game's 0.1 s step but leaves the unscaled step and the fixed step
    // length alone.
    EXPECT_NEAR(Time::DeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(Time::Elapsed(), 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
    EXPECT_EQ(Time::FrameCount(), 11);
}

TEST_F(Lifecycle, TransformHierarchyKeepsWorldPoseOnReparent) {
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    a.transform().SetPosition({10, 0, 0});
    a.transform().SetEulerAngles({0, 90, 0});
    b.transform().SetPosition({10, 0, 5});
    // The world position stays put, so the local one has to be worked out anew from the parent's
    // pose.
    b.transform().SetParent(&a.transform());
    EXPECT_NEAR(glm::length(b.transform().Position() - Vec3(10, 0, 5)), 0.0f, 1e-4f);
    // Forward of A is +x after a yaw of +90: B lies 5 m to A's left.
    EXPECT_NEAR(glm::length(b.transform().LocalPosition() - Vec3(-5, 0, 0)), 0.0f, 1e-4f);
    // Now the local position is what stays, and the child follows the parent's move of -10 in x.
    a.transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(b.transform().Position() - Vec3(0, 0, 5)), 0.0f, 1e-4f);
    const auto v = b.transform().Version();
    a.transform().Translate({0, 1, 0}, Space::World);
    EXPECT_GT(b.transform().Version(), v);  // a parent's move counts as the child's
}

namespace {
// Many services, each making the next one the first time the network phase reaches it,
// so the list of services grows (and moves) while the runtime walks it.
template <int N> struct ChainService : Service {
    int dispatched = 0;
    void NetworkDispatch() override {
        ++dispatched;
        // Must be if constexpr: a plain if would still compile the call for N = 40 and so
        // instantiate services without end.
        if constexpr (N < 40) Runtime::Current().Get<ChainService<N + 1>>();
    }
};
}  // namespace

TEST(RuntimeServices, AServiceMadeDuringAPhaseJoinsItSafely) {
    Runtime rt;
    // Only the first service is made by hand; the other 40 arise during the frame below.
    rt.Get<ChainService<0>>();
    rt.Frame(0.02f);
    // The last of the chain is dispatched in the very frame that creates it.
    EXPECT_EQ(rt.Get<ChainService<40>>().dispatched, 1);
    rt.Frame(0.02f);
    // Two frames give two calls, so the growing list made the runtime neither skip nor repeat the
    // first service.
    EXPECT_EQ(rt.Get<ChainService<0>>().dispatched, 2);
}
