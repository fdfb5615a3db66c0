#include "game/calls/RpcCatalogue.h"

#include <array>
#include <string>

namespace kemudi::RpcCatalogue {

namespace {
using T = net::RpcTarget;
constexpr std::array<Entry, 33> kCalls{{
    // Lamps, signals, hazard: toggles and press/release pairs, buffered to all so every
    // copy (the presser's too) applies them in one order, late joiners included.
    {"RPC_Lampu", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_Rem", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_RemOff", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_Mundur", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_MundurOff", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_Bel", "", T::Others, "VehicleLamp"},
    {"RPC_SignalLeft", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_SignalRight", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_Hazard", "", T::AllBuffered, "VehicleLamp"},
    {"RPC_Wiper", "", T::AllBuffered, "VehicleWiper"},
    // Horns: sounded here at once, on the others through the call.
    {"RPC_Sirene", "i", T::Others, "TeloletManager"},
    {"RPC_TeloletV3", "i", T::Others, "TeloletManager"},
    {"RPC_TeloletV4", "i", T::Others, "TeloletManager"},
    {"RPC_Klakson", "", T::OthersBuffered, "TeloletManager"},  // the plain horn, held
    {"RPC_KlaksonOff", "", T::OthersBuffered, "TeloletManager"},
    // The character: its model, getting in and out, dancing.
    {"RPC_Character", "i", T::OthersBuffered, "CharacterManager"},
    {"RPC_naikKendaraan", "", T::OthersBuffered, "CharacterManager"},
    {"RPC_turunKendaraan", "", T::OthersBuffered, "CharacterManager"},
    {"RPC_Dancing", "i", T::OthersBuffered, "CharacterManager"},
    // Customization, sent once by the owner when the vehicle starts.
    {"RimsColor", "s", T::OthersBuffered, "VehicleMod"},
    {"RPC_SetRims", "i", T::OthersBuffered, "VehicleMod"},
    {"RPC_SetRims_Default", "", T::OthersBuffered, "VehicleMod"},
    {"RPC_SetLiveryNumber", "i", T::OthersBuffered, "VehicleMod"},
    {"RPC_SetVariantState", "si", T::OthersBuffered, "VehicleMod"},
    {"RPC_Livery_Default", "", T::OthersBuffered, "SendManager"},
    {"RPC_SendMessage", "y", T::OthersBuffered, "SendManager"},
    {"SetSuspension", "ffffff", T::OthersBuffered, "VehicleSuspension"},
    // A route: the destination sign, who rides, the passenger door, who just got on (+1)
    // or off (-1); each call replaces the one before.
    {"RPC_Penumpang", "sibi", T::OthersBuffered, "RouteVehicle"},
    // The room's time of day and rain, from its master client; a later call replaces it.
    {"RPC_Cuaca", "ib", T::OthersBuffered, "OnlineWeather"},
    // Chat: through the master client, never buffered.
    {"sendChatMaster", "bss", T::MasterClient, "ChatManager"},
    {"SendMsg", "bss", T::All, "ChatManager"},
    {"SendMsgConnectionMaster", "s", T::MasterClient, "ChatManager"},
    {"SendMsgConnectionAll", "s", T::All, "ChatManager"},
}};
}  // namespace

std::span<const Entry> All() { return kCalls; }

const Entry* Find(std::string_view name) {
    for (const Entry& e : kCalls)
        if (e.name == name) return &e;
    return nullptr;
}

std::string Signature(const net::Args& args) {
    std::string s;
    for (const net::Value& a : args) {
        switch (a.Type()) {
            case net::ValueType::Int: s += 'i'; break;
            case net::ValueType::Float: s += 'f'; break;
            case net::ValueType::Bool: s += 'b'; break;
            case net::ValueType::String: s += 's'; break;
            case net::ValueType::Bytes: s += 'y'; break;
            default: s += '?'; break;
        }
    }
    return s;
}

}  // namespace kemudi::RpcCatalogue
