#pragma once
// Puts an overturned vehicle back on its wheels. When the player's own vehicle has lain
// on its side or roof, nearly still, for a few seconds, the driving screen shows a
// button (and Backspace works) that stands it upright where it is, at rest, keeping its
// heading. A vehicle wedged upright against something (a corner it cannot reverse out
// of) gets the same button after the driver has tried for a few seconds to move it; it
// then goes to the nearest roadside rescue point. Only the vehicle's owner does it;
// online the pose stream carries the new pose to the other players.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class VehicleRecovery : public Behaviour {
public:
    Ref<GameObject> player;       // the local player's vehicle; found by its tag when empty
    Ref<GameObject> tombolBalik;  // the button, shown while the vehicle needs it
    float tiltLimit = 60.0f;      // degrees from upright beyond which it counts as overturned
    float stillSpeed = 1.5f;      // m/s: slower than this is nearly still
    float stillTurn = 30.0f;      // degrees per second, likewise
    float waitSeconds = 3.0f;     // overturned and still this long shows the button
    float wedgeSeconds = 4.0f;    // trying to drive, stuck against something, this long too
    float overturnedFor = 0.0f;
    float wedgedFor = 0.0f;

    bool Offered() const { return overturnedFor >= waitSeconds || wedgedFor >= wedgeSeconds; }
    // The button's handler (and Backspace's): stands the vehicle up if it is offered.
    void TombolBalik();
    // Stands a vehicle upright on the ground below it, heading kept, at rest.
    static void PutUpright(GameObject& vehicle);

    void Describe(StateWriter& w) const override;

protected:
    void Update() override;

private:
    GameObject* FindOwnVehicle() const;
    bool Overturned() const;
    bool Wedged() const;
    void TowToRescuePoint(GameObject& vehicle) const;
};

}  // namespace kemudi
