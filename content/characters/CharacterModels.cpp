/*
 * Builds four jointed box figures from a table of sizes and colours, and makes the animator and
 * footstep sounds they share. Registration ties each table row to a template name, and BuildPerson
 * turns the row into a hierarchy of joints when the template is built. Both the model built here
 * and the driver that carries it use the one controller from CharacterAnimator. The controller and
 * the clips are made on first use and kept for the whole run, so callers share them.
 */
#include "content/characters/CharacterModels.h"

#include <cmath>
#include <string>

#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Templates.h"
#include "game/character/CharacterPose.h"
#include "game/character/DisableAnimator.h"

namespace kemudi::content {

namespace {

struct Person {
    const char* name;
    float height = 1.0f;  // scale of the limbs and torso
    float build = 1.0f;   // scale of widths
    Color skin, shirt, trousers, shoes, hair;
    bool hat = false;
    bool skirt = false;
};

// The templates registered below keep references to these rows, so the table must have static
// lifetime. Each name becomes part of a template path and of the material names.
const Person kPeople[] = {
    {"Budi",
     1.0f,
     1.0f,
     {0.78f, 0.58f, 0.42f, 1},
     {0.15f, 0.35f, 0.75f, 1},
     {0.18f, 0.18f, 0.22f, 1},
     {0.1f, 0.08f, 0.06f, 1},
     {0.08f, 0.06f, 0.05f, 1},
     true,
     false},
    {"Sari",
     0.95f,
     0.85f,
     {0.86f, 0.68f, 0.52f, 1},
     {0.9f, 0.3f, 0.45f, 1},
     {0.95f, 0.85f, 0.3f, 1},
     {0.85f, 0.85f, 0.85f, 1},
     {0.12f, 0.08f, 0.06f, 1},
     false,
     true},
    {"Joko",
     1.08f,
     1.25f,
     {0.6f, 0.42f, 0.3f, 1},
     {0.2f, 0.6f, 0.3f, 1},
     {0.45f, 0.32f, 0.2f, 1},
     {0.25f, 0.15f, 0.1f, 1},
     {0.2f, 0.2f, 0.2f, 1},
     false,
     false},
    {"Rina",
     0.9f,
     0.9f,
     {0.92f, 0.76f, 0.62f, 1},
     {0.95f, 0.6f, 0.1f, 1},
     {0.3f, 0.2f, 0.55f, 1},
     {0.9f, 0.2f, 0.2f, 1},
     {0.35f, 0.2f, 0.1f, 1},
     true,
     false},
};

// A joint with a box hanging from it (limbs hang along -y from their joint).
GameObject& Limb(GameObject& parent, const std::string& name, const Vec3& at, const Vec3& size,
                 const std::shared_ptr<Material>& mat) {
    // The box is centred half its length below the joint, so turning the joint swings the limb
    // from its upper end. A box 0.42 long has its centre at -0.21.
    auto& joint = Child(parent, name, at);
    Box(joint, name + " Mesh", size, {0, -size.y * 0.5f, 0}, mat);
    return joint;
}

// Joint names leave out the person's name, so all the people have the same hierarchy and one
// controller can serve them.
void BuildPerson(GameObject& root, const Person& p) {
    const std::string n = p.name;
    auto skin = Mat(n + " Skin", p.skin), shirt = Mat(n + " Shirt", p.shirt);
    auto trousers = Mat(n + " Trousers", p.trousers), shoes = Mat(n + " Shoes", p.shoes);
    auto hair = Mat(n + " Hair", p.hair);
    const float h = p.height, w = p.build;
    const float leg = 0.42f * h, arm = 0.27f * h;

    // The hips stand two leg lengths plus 0.12 up, which brings the soles to the root's origin at
    // any height. With h = 1 the hips are at 0.96, the thigh joint at 0.91, the foot at 0.07 and
    // the sole at -0.005.
    auto& hips = Child(root, "Hips", {0, leg * 2 + 0.12f, 0});
    Box(hips, "Pelvis", {0.3f * w, 0.14f, 0.18f * w}, {0, 0, 0}, p.skirt ? shirt : trousers);
    auto& spine = Child(hips, "Spine", {0, 0.07f, 0});
    Box(spine, "Torso", {0.36f * w, 0.46f * h, 0.2f * w}, {0, 0.23f * h, 0}, shirt);
    auto& head = Child(spine, "Head", {0, 0.5f * h, 0});
    {
        MeshBuilder mb;
        // The head grows with the square root of the build, so a broad person does not get a
        // swollen head: a build of 1.25 widens the torso by 25% but the head by about 12%.
        mb.Sphere({0, 0.13f, 0}, 0.12f * std::sqrt(w));
        AddMesh(Child(head, "Face"), mb.Build("Head"), skin);
        Box(head, "Hair", {0.2f * std::sqrt(w), 0.07f, 0.22f * std::sqrt(w)}, {0, 0.23f, -0.01f},
            hair);
        Box(head, "Nose", {0.04f, 0.05f, 0.04f}, {0, 0.12f, 0.12f * std::sqrt(w)}, skin);
        if (p.hat) {
            Box(head, "Hat", {0.27f, 0.1f, 0.27f}, {0, 0.27f, 0}, shoes);
            Box(head, "Brim", {0.3f, 0.02f, 0.16f}, {0, 0.23f, 0.15f}, shoes);
        }
    }
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const std::string k = side == 0 ? ".L" : ".R";
        // The shoulder lies 0.05 outside the torso's edge: at a build of 1 the edge is at 0.18 and
        // the joint at 0.23.
        auto& upper = Limb(spine, "UpperArm" + k, {s * (0.18f * w + 0.05f), 0.44f * h, 0},
                           {0.09f * w, arm, 0.09f * w}, shirt);
        auto& lower =
            Limb(upper, "LowerArm" + k, {0, -arm, 0}, {0.075f * w, arm * 0.9f, 0.075f * w}, skin);
        Limb(lower, "Hand" + k, {0, -arm * 0.9f, 0}, {0.06f, 0.1f, 0.08f}, skin);
        // Under a skirt the legs are bare, so they take the skin material, while the pelvis and
        // the skirt take the shirt's.
        auto& thigh = Limb(hips, "UpperLeg" + k, {s * 0.09f * w, -0.05f, 0},
                           {0.13f * w, leg, 0.13f * w}, p.skirt ? skin : trousers);
        auto& shin = Limb(thigh, "LowerLeg" + k, {0, -leg, 0}, {0.11f * w, leg, 0.11f * w},
                          p.skirt ? skin : trousers);
        auto& foot = Child(shin, "Foot" + k, {0, -leg, 0});
        Box(foot, "Shoe", {0.11f * w, 0.07f, 0.24f}, {0, -0.04f, 0.05f}, shoes);
    }
    if (p.skirt) Box(hips, "Skirt", {0.38f * w, 0.3f, 0.26f * w}, {0, -0.14f, 0}, shirt);

    // The model's own animator moves the menu's preview; in play the driver's does.
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(CharacterAnimator());
    root.AddComponent<DisableAnimator>();
    root.AddComponent<CharacterPose>();
}

// Mixes low-passed noise with a low sine under a fast decay. A higher variant has brighter noise,
// a higher tone (90, 104, 118, 132 Hz) and a shorter tail. The seed depends on the variant alone,
// so each clip comes out the same on every run.
std::shared_ptr<AudioClip> Footstep(int variant) {
    constexpr int kRate = 22050;
    // An eighth of a second: 2756 samples.
    const int n = kRate / 8;
    std::vector<float> s(n);
    unsigned seed = 17u + variant * 31u;
    float lp = 0.0f;
    const float tone = 90.0f + variant * 14.0f;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to the range from -1 up to, but not
        // including, 1.
        const float noise = float(seed >> 8) / 8388608.0f - 1.0f;
        lp += (noise - lp) * (0.25f + 0.05f * variant);
        const float env = std::exp(-t * (45.0f + variant * 6.0f));
        // The filtered noise stays within 1, so the sum is at most 0.5 + 0.3 = 0.8 and cannot
        // clip.
        s[i] = env * (0.5f * lp + 0.3f * std::sin(6.2831853f * tone * t));
    }
    return AudioClip::Create("Footstep " + std::to_string(variant), std::move(s), 1, kRate);
}

}  // namespace

std::shared_ptr<const AnimatorController> CharacterAnimator() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "Character";
        c->AddParameter("speed", AnimatorControllerParameterType::Float);
        c->AddParameter("steer", AnimatorControllerParameterType::Float);
        c->AddParameter("jump", AnimatorControllerParameterType::Bool);
        c->AddParameter("DriveBike", AnimatorControllerParameterType::Bool);
        const int base = c->AddLayer("Base Layer", 1.0f, true);
        // Everyone starts in the seat.
        c->AddState(base, "Drive", 2.0f);
        c->AddState(base, "Idle", 3.0f);
        c->AddState(base, "Walk", 1.0f);
        c->AddState(base, "Jump", 0.8f, false);
        for (int d = 1; d <= kDanceCount; ++d)
            c->AddState(base, "Dance " + std::to_string(d), 4.8f);
        c->AddTransition(base, "Drive", "Idle", 0.25f).IfNot("DriveBike");
        for (const char* from : {"Idle", "Walk", "Jump"})
            c->AddTransition(base, from, "Drive", 0.25f).If("DriveBike");
        // Walking begins above 0.1 and ends below it; a speed of exactly 0.1 meets neither
        // condition and keeps the current state.
        c->AddTransition(base, "Idle", "Walk", 0.15f)
            .When("speed", AnimatorConditionMode::Greater, 0.1f);
        c->AddTransition(base, "Walk", "Idle", 0.2f)
            .When("speed", AnimatorConditionMode::Less, 0.1f);
        for (const char* from : {"Idle", "Walk"})
            c->AddTransition(base, from, "Jump", 0.1f).If("jump");
        // A jump has no condition for its return to Idle: it ends when the state has played
        // through, unless DriveBike takes it to the seat first.
        c->AddTransition(base, "Jump", "Idle", 0.2f).ExitTime(1.0f);
        // A dance goes on until the dancer walks off or gets in.
        for (int d = 1; d <= kDanceCount; ++d) {
            // These transitions only lead out of the dances. None leads in, so a dance has to be
            // started by its state name from outside the controller.
            const std::string dance = "Dance " + std::to_string(d);
            c->AddTransition(base, dance, "Walk", 0.2f)
                .When("speed", AnimatorConditionMode::Greater, 0.1f);
            c->AddTransition(base, dance, "Jump", 0.1f).If("jump");
            c->AddTransition(base, dance, "Drive", 0.25f)
                .If("DriveBike")
                .ExitTime(1.0f);  // a seated dance plays once
        }
        return c;
    }();
    return controller;
}

const std::vector<std::shared_ptr<AudioClip>>& FootstepClips() {
    static const std::vector<std::shared_ptr<AudioClip>> clips = {Footstep(0), Footstep(1),
                                                                  Footstep(2), Footstep(3)};
    return clips;
}

void RegisterCharacterTemplates() {
    for (const Person& p : kPeople)
        Templates::Register(std::string("Character/") + p.name,
                            [&p](GameObject& root) { BuildPerson(root, p); });
}

}  // namespace kemudi::content
