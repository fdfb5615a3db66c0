#pragma once
// Names the door objects of a vehicle template for the scene's DoorController.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class VehicleDoors : public Behaviour {
public:
    Ref<GameObject> PintuKiri;     // left (passenger) door
    Ref<GameObject> PintuDouble1;  // first leaf of a double left door, set by hand
    Ref<GameObject> PintuDouble2;  // second leaf of a double left door, set by hand
    Ref<GameObject> PintuKanan;    // right door
    Ref<GameObject> PintuAtas;     // engine cover
    Ref<GameObject> PintuBawah;    // luggage door

    // Authoring: fills the four named doors from the scene ("Pintu_Kiri", "Pintu_Kanan",
    // "Pintu_Mesin", "Pintu_Bagasi"); a door the model lacks gets the shared "Dummy".
    void Generate();

    void Describe(StateWriter& w) const override;
};

}  // namespace kemudi
