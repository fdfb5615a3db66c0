#pragma once
// A vehicle's lamps and their sounds: head and tail lamps (a toggle), the brake and
// reverse lamps while their pedal or gear is held, the reverse beeper, the bell, and the
// turn signals and hazard lights with their tick. A lamp is lit by the "_EMISSION"
// keyword of its renderer's own material. Every button goes through the equipment
// action rule, so online each player's lamps show the same on every copy.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioClip;
class AudioSource;
class GameObject;
class Renderer;

namespace net {
class NetworkView;
}

class VehicleLamp : public Behaviour {
public:
    Ref<net::NetworkView> networkView;  // fetched on creation from this object
    bool isShowing = false;             // head and tail lamps on

    Ref<AudioSource> audioSource;            // plays every lamp sound of this vehicle
    std::shared_ptr<AudioClip> hornClip;     // the bell
    std::shared_ptr<AudioClip> brakeClip;    // offline only
    std::shared_ptr<AudioClip> signalClip;   // the turn-signal tick
    std::shared_ptr<AudioClip> reverseClip;  // the reverse beeper

    Ref<GameObject> LampFlare;  // light and flare shown while the head lamps are on
    Ref<Renderer> HeadLamp;
    Ref<Renderer> RearLamp;  // the tail lamp is also the brake lamp
    Ref<Renderer> ReverseLamp;
    Ref<Renderer> TurnSignalLeft;
    Ref<Renderer> TurnSignalRight;

    bool isKiri = false, isKanan = false, isHazard = false;

    // Buttons.
    void TombolLampu();
    void TombolRem();
    void TombolRemOff();
    void TombolMundur();
    void TombolMundurOff();
    void TombolBel();
    void TombolSignalLeft();
    void TombolSignalRight();
    void TombolHazard();

    // Effects: what the buttons do here offline, and what the calls do on every copy.
    void RPC_Lampu();
    void RPC_Rem();
    void RPC_RemOff();
    void RPC_Mundur();
    void RPC_MundurOff();
    void RPC_Bel();
    void RPC_SignalLeft();
    void RPC_SignalRight();
    void RPC_Hazard();

    // The beeper (and a tick that content may bind): plays once and again every 1.2 s.
    void AudioReverse();
    void AudioSignal();

    // Authoring: takes the lamp renderers of the objects named after the fields and puts
    // those objects on the lamp layer.
    void Generate();
    static constexpr int kLampLayer = 14;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    Routine Blink(Ref<Renderer> VehicleLamp::*lamp, bool VehicleLamp::*flag);
    Routine HazardBlink();
    void Play(const std::shared_ptr<AudioClip>& clip, float volume);

    RoutineHandle kiriRoutine_ = 0, kananRoutine_ = 0, hazardRoutine_ = 0;
    std::uint64_t reverseInvoke_ = 0, signalInvoke_ = 0;
};

// Switches a lamp's "_EMISSION" on its renderer's own material.
void SetLampLit(Renderer* lamp, bool lit);

}  // namespace kemudi
