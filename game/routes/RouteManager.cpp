#include "game/routes/RouteManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/equipment/DoorController.h"
#include "game/routes/RoutePassengers.h"
#include "game/routes/RouteVehicle.h"
#include "game/parts/PlayerVehicle.h"
#include "game/shell/TeleportManager.h"
#include "game/traffic/Perempatan.h"
#include "game/weather/DayCycle.h"
#include "net/client/RoomClient.h"
#include "net/views/NetworkService.h"
#include "platform/AccountBackend.h"

namespace kemudi {

namespace {

Ref<RouteManager>& TheInstance() {
    static Ref<RouteManager> instance;
    return instance;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

float YawOf(const Transform& t) { return Quaternion::ToEuler(t.Rotation()).y; }

constexpr float kCrossingHalf = 6.0f;     // the square of a crossing inside its kerbs
constexpr float kCrowdDistance = 160.0f;  // crowds further away are not shown

}  // namespace

RouteManager* RouteManager::Instance() { return TheInstance().Get(); }

void RouteManager::Awake() {
    TheInstance() = this;
    StateDump::AddSection("route", [] {
        RouteManager* m = Instance();
        return m ? m->DumpJson() : std::string("{\"available\":[]}");
    });
}

void RouteManager::OnDestroy() {
    if (TheInstance().Get() == this) {
        TheInstance() = nullptr;
        StateDump::RemoveSection("route");
    }
}

std::string RouteManager::Stored() {
    std::string name = Prefs::GetString(kRouteKey);
    if (name.empty() && Prefs::HasKey(kRouteKey))
        if (const int number = Prefs::GetInt(kRouteKey)) name = std::to_string(number);
    return name;
}

void RouteManager::Start() {
    chosen_ = Stored();
    pending_ = !chosen_.empty();
}

bool RouteManager::FindVehicle() {
    if (vehicle_) return true;
    GameObject* v = FindPlayerVehicle();
    if (!v) return false;
    vehicle_ = v;
    routeVehicle_ = v->GetComponent<RouteVehicle>();
    reportedOnBoard_ = -1;
    return true;
}

std::uint64_t RouteManager::Seed() const {
    // Online every member draws the crowds from the room, so all see the same people.
    if (prefs::IsOnline())
        if (const net::Room* room = net::NetworkService::Instance().Client().CurrentRoom())
            return Routes::SeedOf(room->name);
    return Runtime::Current().Seed();
}

void RouteManager::ChooseRoute(const std::string& name) {
    Prefs::DeleteKey(kRouteKey);  // it may hold a number
    Prefs::SetString(kRouteKey, name);
    chosen_ = name;
    End();
    pending_ = !name.empty();
}

void RouteManager::TombolRute() {
    const auto names = Routes::AvailableFor(prefs::VehicleID.Get());
    std::string next;
    if (!run_) {
        if (!names.empty()) next = names.front();
    } else {
        auto it = std::find(names.begin(), names.end(), run_->route().name);
        if (it != names.end() && ++it != names.end()) next = *it;
    }
    ChooseRoute(next);
}

void RouteManager::Begin(const Route& route) {
    End();
    vehicleId_ = prefs::VehicleID.Get();
    // The crowds follow the scene's time of day (the room's, online) when it has one.
    float at = hour;
    if (const DayCycle* day = DayCycle::Current()) {
        constexpr float kHours[DayCycle::kTimes] = {7.5f, 12.0f, 17.5f, 22.0f};
        if (day->timeOfDay >= 0 && day->timeOfDay < DayCycle::kTimes) at = kHours[day->timeOfDay];
    }
    run_ = std::make_unique<RouteRun>(route, Routes::Capacity(vehicleId_), Seed(), at,
                                      Time::Elapsed());
    summary_.reset();
    finishedSeen_ = false;
    Place(route.depot, route.depotYaw);
    Log::Info("Rute " + std::to_string(route.number) + " " + route.name + " dimulai");
    Report(0);
}

void RouteManager::End() {
    for (Crowd& c : crowds_)
        for (auto& p : c.people)
            if (p) Destroy(*p);
    crowds_.clear();
    if (walker_) Destroy(*walker_);
    walker_ = nullptr;
    walking_ = RouteRun::Move::None;
    if (run_) {
        run_.reset();
        Report(0);
    }
}

void RouteManager::Place(const Vec3& position, float yaw) {
    if (!vehicle_) return;
    vehicle_->transform().SetPositionAndRotation(position, Quaternion::Euler(0, yaw, 0));
    if (auto* body = vehicle_->GetComponent<Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    if (run_) run_->Teleported();
}

bool RouteManager::Teleport(std::string_view place) {
    if (!FindVehicle()) return false;
    auto atStop = [&](const Route& r) {
        for (const RouteStop& s : r.stops)
            if (SameText(s.name, place)) {
                Place(s.position, s.yaw);
                return true;
            }
        return false;
    };
    if (run_ && atStop(run_->route())) return true;
    for (const Route& r : Routes::All())
        if (atStop(r)) return true;

    TeleportManager* tm = nullptr;
    for (Component* c : Runtime::Current().AllComponents())
        if ((tm = dynamic_cast<TeleportManager*>(c))) break;
    if (!tm) return false;
    // The teleport dialog's places, by object name or by the dialog's label.
    const struct {
        const char *name, *label;
        Ref<GameObject> TeleportManager::*field;
    } places[] = {{"Garage", "Garasi", &TeleportManager::Garage},
                  {"POI", "Tempat menarik", &TeleportManager::POI},
                  {"GasStation", "SPBU", &TeleportManager::GasStation},
                  {"TestTrack", "Sirkuit uji", &TeleportManager::TestTrack},
                  {"RestArea1", "Rest area 1", &TeleportManager::RestArea1},
                  {"RestArea2", "Rest area 2", &TeleportManager::RestArea2}};
    for (const auto& p : places) {
        if (!SameText(place, p.name) && !SameText(place, p.label)) continue;
        const Ref<GameObject>& to = tm->*(p.field);
        if (!to) return false;
        Place(to->transform().Position(), YawOf(to->transform()));
        return true;
    }
    if (SameText(place, "Crane") || SameText(place, "Derek")) {
        if (tm->cranePositions.empty()) return false;
        Transform* to = tm->GetClosestTeleportPosition(vehicle_->transform());
        if (!to) return false;
        Place(to->Position(), YawOf(*to));
        return true;
    }
    return false;
}

bool RouteManager::DoorOpen() const {
    for (const auto& d : doors)
        if (d && d->IsActiveAndEnabled()) return !d->kiri;
    return false;
}

void RouteManager::FixedUpdate() {
    if (!run_ || run_->Finished() || !vehicle_) return;
    RouteSense s;
    const Transform& t = vehicle_->transform();
    s.position = t.Position();
    s.yaw = YawOf(t);
    if (auto* body = vehicle_->GetComponent<Rigidbody>()) s.velocity = body->Velocity();
    s.doorOpen = DoorOpen();
    run_->Step(s, Time::DeltaTime(), Time::Elapsed());
    WatchLights(s.position, Vector3::Magnitude(s.velocity));
}

void RouteManager::WatchLights(const Vec3& position, float speed) {
    if (!lightsFound_) {
        lightsFound_ = true;
        for (Component* c : Runtime::Current().AllComponents())
            if (auto* p = dynamic_cast<Perempatan*>(c)) lights_.emplace_back(p);
        insideCrossing_.assign(lights_.size(), false);
    }
    for (size_t i = 0; i < lights_.size(); ++i) {
        Perempatan* p = lights_[i].Get();
        if (!p) continue;
        const Transform* tile = p->transform().Parent();
        const Vec3 c = tile ? tile->Position() : p->transform().Position();
        const bool inside = std::abs(position.x - c.x) < kCrossingHalf &&
                            std::abs(position.z - c.z) < kCrossingHalf &&
                            std::abs(position.y - c.y) < 4.0f;
        if (inside && !insideCrossing_[i] && speed > 1.0f) {
            // The approach the vehicle came in by has its lamp on the kerb beside it.
            const Ref<GameObject>* reds[] = {&p->Merah1, &p->Merah2, &p->Merah3, &p->Merah4};
            GameObject* nearest = nullptr;
            float best = 1e9f;
            for (auto* r : reds) {
                if (!*r) continue;
                Vec3 d = (*r)->transform().Position() - position;
                d.y = 0;
                const float dist = Vector3::Magnitude(d);
                if (dist < best) best = dist, nearest = r->Get();
            }
            if (nearest && nearest->ActiveSelf()) {
                run_->RanRedLight();
                Log::Info("Rute: lampu merah dilanggar");
            }
        }
        insideCrossing_[i] = inside;
    }
}

Vec3 RouteManager::ShelterSpot(const RouteStop& stop, int person) const {
    const float r = stop.yaw * Mathf::Deg2Rad;
    const Vec3 along{std::sin(r), 0, std::cos(r)}, right{std::cos(r), 0, -std::sin(r)};
    const int row = person / 7, place = person % 7;
    return stop.position - right * (3.9f + 0.8f * float(row)) +
           along * (StopZone::kShelterAhead - 2.7f + 0.9f * float(place) + 0.45f * float(row));
}

void RouteManager::ShowCrowds() {
    if (!run_ || !vehicle_) return;
    const Route& route = run_->route();
    const int next = run_->Next();
    const Vec3 at = vehicle_->transform().Position();
    // Stops behind the vehicle lose their crowd; the next two show theirs when near.
    std::erase_if(crowds_, [&](Crowd& c) {
        const bool keep = !run_->Finished() && c.stop >= next && c.stop <= next + 1 &&
                          Vector3::Distance(route.stops[c.stop].position, at) < kCrowdDistance;
        if (!keep)
            for (auto& p : c.people)
                if (p) Destroy(*p);
        return !keep;
    });
    if (run_->Finished()) return;
    for (int s = next; s <= next + 1 && s < static_cast<int>(route.stops.size()); ++s) {
        const RouteStop& stop = route.stops[s];
        if (Vector3::Distance(stop.position, at) >= kCrowdDistance) continue;
        auto it = std::find_if(crowds_.begin(), crowds_.end(),
                               [&](const Crowd& c) { return c.stop == s; });
        if (it == crowds_.end()) {
            crowds_.push_back({s, {}});
            it = crowds_.end() - 1;
        }
        auto& people = it->people;
        std::erase_if(people, [](const Ref<GameObject>& p) { return !p; });
        int want = run_->WaitingAt(s);
        if (s == next && walking_ == RouteRun::Move::Boarding) --want;
        want = std::max(0, want);
        while (static_cast<int>(people.size()) > want) {
            Destroy(*people.back());
            people.pop_back();
        }
        while (static_cast<int>(people.size()) < want) {
            const int k = static_cast<int>(people.size());
            GameObject* p = RouteFigures::Make(s * 3 + k, ShelterSpot(stop, k), stop.yaw + 90.0f);
            if (!p) break;
            people.emplace_back(p);
        }
    }
}

void RouteManager::ShowMoves() {
    if (!run_) return;
    // Moves that ended since the last frame: those who got off walk on to the kerb.
    for (RouteRun::Move m : run_->TakeMoves()) {
        if (m == RouteRun::Move::Alighting && walker_ && walking_ == m) {
            auto* w = walker_->GetComponent<RouteWalker>();
            if (w)
                w->Walk(walker_->transform().Position(),
                        routeVehicle_
                            ? routeVehicle_->KerbPoint() - vehicle_->transform().Forward() * 4.0f
                            : walker_->transform().Position(),
                        2.5f, true);
            walker_ = nullptr;
        } else if (m == RouteRun::Move::Boarding && walker_ && walking_ == m) {
            Destroy(*walker_);
            walker_ = nullptr;
        }
        Report(m == RouteRun::Move::Boarding ? 1 : -1);
    }
    const RouteRun::Move now = run_->Moving();
    if (now != walking_) {
        // Stopped half way (the door closed): the person goes back where they were.
        if (walker_) Destroy(*walker_);
        walker_ = nullptr;
        walking_ = now;
        if (now != RouteRun::Move::None && routeVehicle_) {
            const RouteStop& stop = run_->route().stops[run_->Next()];
            Vec3 from = now == RouteRun::Move::Boarding
                            ? ShelterSpot(stop, std::max(0, run_->WaitingAt(run_->Next()) - 1))
                            : routeVehicle_->DoorPoint();
            // The one walking is the last of the crowd.
            for (Crowd& c : crowds_)
                if (c.stop == run_->Next() && !c.people.empty() &&
                    now == RouteRun::Move::Boarding) {
                    if (c.people.back()) from = c.people.back()->transform().Position();
                    if (c.people.back()) Destroy(*c.people.back());
                    c.people.pop_back();
                }
            if (GameObject* p = RouteFigures::Make(run_->Boarded() + run_->Alighted(), from, 0)) {
                auto& w = p->AddComponent<RouteWalker>();
                w.from = from;
                w.to = now == RouteRun::Move::Boarding ? routeVehicle_->DoorPoint()
                                                       : routeVehicle_->KerbPoint();
                walker_ = p;
            }
        }
    }
    if (walker_ && walking_ != RouteRun::Move::None)
        if (auto* w = walker_->GetComponent<RouteWalker>()) w->Place(run_->MoveProgress());
}

void RouteManager::Report(int moved) {
    if (!routeVehicle_) return;
    const bool door = run_ && DoorOpen();
    const int count = run_ ? run_->OnBoard() : 0;
    const std::string sign = run_ ? Routes::SignText(run_->route()) : std::string();
    if (moved == 0 && count == reportedOnBoard_ && door == reportedDoor_ &&
        sign == routeVehicle_->signText)
        return;
    reportedOnBoard_ = count;
    reportedDoor_ = door;
    routeVehicle_->Tampilkan(sign, count, door, moved);
}

void RouteManager::Finish() {
    finishedSeen_ = true;
    const Route& route = run_->route();
    const RouteSummary s = run_->Summary();
    summary_ = s;
    Log::Info("Rute " + route.name + " selesai: " + std::to_string(s.served) + " halte, " +
              std::to_string(s.passengers) + " penumpang, Rp " + std::to_string(s.earnings));

    // The best run of each route (by earnings) stays in the preference store.
    const std::string key = BestKey(route.number);
    auto best = nlohmann::json::parse(Prefs::GetString(key), nullptr, false);
    if (!best.is_object() || !best.contains("earnings") || !best["earnings"].is_number() ||
        s.earnings > best["earnings"].get<int>()) {
        nlohmann::json j;
        j["served"] = s.served;
        j["skipped"] = s.skipped;
        j["passengers"] = s.passengers;
        j["earnings"] = s.earnings;
        j["lateness"] = std::round(double(s.lateness) * 10.0) / 10.0;
        j["comfort"] = std::round(double(s.comfort) * 100.0) / 100.0;
        Prefs::SetString(key, j.dump());
    }
    const int runs = prefs::RuteSelesai.Get() + 1;
    const int carried = prefs::RutePenumpang.Get() + s.passengers;
    prefs::RuteSelesai.Set(runs);
    prefs::RutePenumpang.Set(carried);

    // Logged in: the account's statistics get the same figures.
    auto& account = platform::AccountBackend::Get();
    if (!account.Server().empty() && account.HasToken()) {
        auto kept = nlohmann::json::parse(Prefs::GetString(key), nullptr, false);
        const int bestEarnings = kept.is_object() ? kept.value("earnings", s.earnings) : s.earnings;
        account.UpdatePlayerStatistics(
            {{"RuteSelesai", runs}, {"RutePenumpang", carried}, {key, bestEarnings}},
            [] { Log::Info("Rute: statistik terkirim"); },
            [](const std::string& why) { Log::Warning("Rute: statistik tidak terkirim: " + why); });
    }
}

void RouteManager::Update() {
    if (!vehicle_) {
        // The vehicle went (the room was left): the route starts again with the next one.
        if (run_) {
            End();
            pending_ = !chosen_.empty();
        }
        if (!FindVehicle()) return;
    }
    if (pending_) {
        pending_ = false;
        const Route* route = Routes::Find(chosen_);
        const int id = prefs::VehicleID.Get();
        if (!route)
            Log::Warning("Rute \"" + chosen_ + "\" tidak ada");
        else if (!Routes::Drives(*route, id))
            Log::Warning("Rute " + route->name + " tidak untuk kendaraan ini");
        else
            Begin(*route);
    }
    if (!run_) return;
    ShowMoves();
    ShowCrowds();
    Report(0);
    if (run_->Finished() && !finishedSeen_) Finish();
}

std::string RouteManager::DumpJson() const {
    nlohmann::json j;
    j["available"] = Routes::AvailableFor(prefs::VehicleID.Get());
    if (run_) {
        const Route& r = run_->route();
        j["name"] = r.name;
        nlohmann::json stops = nlohmann::json::array();
        for (const RouteStop& s : r.stops) stops.push_back(s.name);
        j["stops"] = stops;
        j["next"] = run_->Next();
        j["onBoard"] = run_->OnBoard();
        j["capacity"] = run_->Capacity();
        j["waiting"] = run_->WaitingAt(run_->Next());
        j["boarded"] = run_->Boarded();
        j["alighted"] = run_->Alighted();
        j["earnings"] = run_->Earnings();
        j["lateness"] = run_->Lateness();
        j["comfort"] = run_->Comfort();
        j["finished"] = run_->Finished();
    }
    return j.dump();
}

}  // namespace kemudi
