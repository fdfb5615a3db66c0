#include "game/equipment/VehicleLamp.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/parts/VehiclePart.h"
#include "game/calls/EquipmentAction.h"
#include "game/settings/SoundManager.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

// The names given to EquipmentAction::Run as strings must match these methods.
KEMUDI_RPC(VehicleLamp, RPC_Lampu);
KEMUDI_RPC(VehicleLamp, RPC_Rem);
KEMUDI_RPC(VehicleLamp, RPC_RemOff);
KEMUDI_RPC(VehicleLamp, RPC_Mundur);
KEMUDI_RPC(VehicleLamp, RPC_MundurOff);
KEMUDI_RPC(VehicleLamp, RPC_Bel);
KEMUDI_RPC(VehicleLamp, RPC_SignalLeft);
KEMUDI_RPC(VehicleLamp, RPC_SignalRight);
KEMUDI_RPC(VehicleLamp, RPC_Hazard);

namespace {
constexpr float kRepeat = 1.2f;     // beeper and relay tick
// A full blink lasts 0.6 s.
constexpr float kHalfBlink = 0.3f;  // lit half and dark half of a blink
using EquipmentAction::Form;
}  // namespace

void SetLampLit(Renderer* lamp, bool lit) {
    if (!lamp) return;
    // Works on the renderer's own material instance, so other renderers wearing the same material
    // do not light up with it.
    if (auto m = lamp->MaterialInstance()) m->SetKeyword("_EMISSION", lit);
}

void VehicleLamp::Awake() { networkView = GetComponent<net::NetworkView>(); }

// Does nothing without a source or a clip, so a vehicle may leave either unset and its lamps still
// work.
void VehicleLamp::Play(const std::shared_ptr<AudioClip>& clip, float volume) {
    if (audioSource && clip) audioSource->PlayOneShot(clip, volume);
}

// --- Buttons -------------------------------------------------------------------------

void VehicleLamp::TombolLampu() {
    EquipmentAction::Run(networkView.Get(), "RPC_Lampu", Form::All, [this] { RPC_Lampu(); });
}

void VehicleLamp::TombolRem() {
    // Only the presser's own game hears the brake; online the call lights the lamp alone.
    EquipmentAction::Run(networkView.Get(), "RPC_Rem", Form::All, [this] {
        RPC_Rem();
        Play(brakeClip, 0.5f);
    });
}

void VehicleLamp::TombolRemOff() {
    EquipmentAction::Run(networkView.Get(), "RPC_RemOff", Form::All, [this] { RPC_RemOff(); });
}

void VehicleLamp::TombolMundur() {
    EquipmentAction::Run(networkView.Get(), "RPC_Mundur", Form::All, [this] { RPC_Mundur(); });
}

void VehicleLamp::TombolMundurOff() {
    EquipmentAction::Run(networkView.Get(), "RPC_MundurOff", Form::All,
                         [this] { RPC_MundurOff(); });
}

void VehicleLamp::TombolBel() {
    // Full volume here at once; the others hear it a little softer through the call.
    EquipmentAction::Run(networkView.Get(), "RPC_Bel", Form::Sound,
                         [this] { Play(hornClip, 1.0f); });
}

void VehicleLamp::TombolSignalLeft() {
    EquipmentAction::Run(networkView.Get(), "RPC_SignalLeft", Form::All,
                         [this] { RPC_SignalLeft(); });
    // Stands outside the action given to Run, so the click belongs to the press and is not part of
    // RPC_SignalLeft.
    SoundManager::playClick();
}

void VehicleLamp::TombolSignalRight() {
    EquipmentAction::Run(networkView.Get(), "RPC_SignalRight", Form::All,
                         [this] { RPC_SignalRight(); });
    SoundManager::playClick();
}

void VehicleLamp::TombolHazard() {
    EquipmentAction::Run(networkView.Get(), "RPC_Hazard", Form::All, [this] { RPC_Hazard(); });
    SoundManager::playClick();
}

// --- Effects -------------------------------------------------------------------------

void VehicleLamp::RPC_Lampu() {
    // The call carries no on or off value, so copies of the vehicle agree only if each runs the
    // same number of toggles from the same start.
    isShowing = !isShowing;
    if (LampFlare) LampFlare->SetActive(isShowing);
    SetLampLit(HeadLamp.Get(), isShowing);
    SetLampLit(RearLamp.Get(), isShowing);
}

// Leaves isShowing alone, because RPC_RemOff reads it to decide whether the glass goes dark again.
void VehicleLamp::RPC_Rem() { SetLampLit(RearLamp.Get(), true); }

void VehicleLamp::RPC_RemOff() {
    // The same glass is the tail lamp: with the head lamps on it stays lit.
    if (!isShowing) SetLampLit(RearLamp.Get(), false);
}

void VehicleLamp::RPC_Mundur() {
    SetLampLit(ReverseLamp.Get(), true);
    // One beeper per vehicle: a second press without a release does not double it.
    CancelInvoke(reverseInvoke_);
    // Has to follow the cancel: AudioReverse overwrites reverseInvoke_, and the handle of the
    // earlier repetition would be lost.
    AudioReverse();
}

void VehicleLamp::RPC_MundurOff() {
    SetLampLit(ReverseLamp.Get(), false);
    // The beep already sounding plays out; only the repetition stops.
    CancelInvoke(reverseInvoke_);
    // Zero means no beeper is pending; Describe reports reversing from it.
    reverseInvoke_ = 0;
}

void VehicleLamp::RPC_Bel() { Play(hornClip, 0.8f); }

void VehicleLamp::RPC_SignalLeft() {
    isKiri = !isKiri;
    if (!isKiri) return;  // the routine sees it at its next cycle, with the lamp dark
    // At most one of the three signal flags stays true. The routines of the others are not stopped
    // here but end when they next test their flag.
    isKanan = false;
    isHazard = false;
    // Off and on again within one 0.6 s cycle would find the old routine alive with its flag true
    // once more. Stopping it first leaves a single blinker on this lamp.
    StopRoutine(kiriRoutine_);
    kiriRoutine_ = StartRoutine(Blink(&VehicleLamp::TurnSignalLeft, &VehicleLamp::isKiri));
}

// Same steps as RPC_SignalLeft with the sides exchanged, including the restart of its own routine.
void VehicleLamp::RPC_SignalRight() {
    isKanan = !isKanan;
    if (!isKanan) return;
    isKiri = false;
    isHazard = false;
    StopRoutine(kananRoutine_);
    kananRoutine_ = StartRoutine(Blink(&VehicleLamp::TurnSignalRight, &VehicleLamp::isKanan));
}

void VehicleLamp::RPC_Hazard() {
    isHazard = !isHazard;
    if (!isHazard) return;
    StopRoutine(hazardRoutine_);
    // isHazard is already true by now, which HazardBlink needs to enter its loop.
    hazardRoutine_ = StartRoutine(HazardBlink());
    isKiri = false;
    isKanan = false;
}

Routine VehicleLamp::Blink(Ref<Renderer> VehicleLamp::*lamp, bool VehicleLamp::*flag) {
    // The flag is tested once per cycle, after the dark half, so a loop that runs out leaves the
    // lamp dark. Cleared 0.1 s into a cycle, the lamp still stays lit until 0.3 s and the routine
    // ends at 0.6 s.
    while (this->*flag) {
        SetLampLit((this->*lamp).Get(), true);
        Play(signalClip, 0.3f);
        co_await Seconds{kHalfBlink};
        SetLampLit((this->*lamp).Get(), false);
        co_await Seconds{kHalfBlink};
    }
}

// One loop drives both sides, so they blink in phase and share one tick per blink, at 0.5 where a
// single signal uses 0.3.
Routine VehicleLamp::HazardBlink() {
    while (isHazard) {
        SetLampLit(TurnSignalLeft.Get(), true);
        SetLampLit(TurnSignalRight.Get(), true);
        Play(signalClip, 0.5f);
        co_await Seconds{kHalfBlink};
        SetLampLit(TurnSignalLeft.Get(), false);
        SetLampLit(TurnSignalRight.Get(), false);
        co_await Seconds{kHalfBlink};
    }
}

// --- Repeating sounds ------------------------------------------------------------------

void VehicleLamp::AudioReverse() {
    if (audioSource) {
        audioSource->clip = reverseClip;
        audioSource->loop = false;
        audioSource->Play();
    }
    // Schedules its own next run every 1.2 s until RPC_MundurOff cancels it. The handle is renewed
    // each time, so the cancel hits the run now pending.
    reverseInvoke_ = Invoke([this] { AudioReverse(); }, kRepeat);
}

void VehicleLamp::AudioSignal() {
    if (audioSource) {
        audioSource->clip = signalClip;
        audioSource->loop = false;
        audioSource->Play();
    }
    CancelInvoke(signalInvoke_);
    signalInvoke_ = Invoke([this] { AudioSignal(); }, kRepeat);
}

// --- Authoring -----------------------------------------------------------------------

void VehicleLamp::Generate() {
    // Pairs a part name with the field it fills, so one loop serves all five lamps and another
    // lamp needs only another row.
    struct Slot {
        const char* name;
        Ref<Renderer> VehicleLamp::*field;
    };
    static constexpr Slot kSlots[] = {{"HeadLamp", &VehicleLamp::HeadLamp},
                                      {"RearLamp", &VehicleLamp::RearLamp},
                                      {"ReverseLamp", &VehicleLamp::ReverseLamp},
                                      {"TurnSignalLeft", &VehicleLamp::TurnSignalLeft},
                                      {"TurnSignalRight", &VehicleLamp::TurnSignalRight}};
    for (const Slot& slot : kSlots) {
        GameObject* go = FindVehiclePart(transform(), slot.name);
        // A part that is not found leaves its field untouched, so a reference set by hand
        // survives.
        if (!go) continue;
        this->*slot.field = go->GetComponent<Renderer>();
        go->layer = kLampLayer;
    }
}

void VehicleLamp::Describe(StateWriter& w) const {
    w.Field("isShowing", isShowing);
    w.Field("isKiri", isKiri);
    w.Field("isKanan", isKanan);
    w.Field("isHazard", isHazard);
    // Derived from the pending beeper, as no separate flag records reversing.
    w.Field("reversing", reverseInvoke_ != 0);
}

}  // namespace kemudi
