#include "game/routes/RouteScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/routes/RouteManager.h"

namespace kemudi {

namespace {
void SetText(const Ref<Text>& t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}
void Show(const Ref<GameObject>& o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}
}  // namespace

std::string RouteScreen::Rupiah(int amount) {
    std::string digits = std::to_string(std::abs(static_cast<long long>(amount)));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return (amount < 0 ? "-Rp " : "Rp ") + out;
}

std::string RouteScreen::Clock(float seconds) {
    const int s = static_cast<int>(std::lround(std::abs(seconds)));
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

void RouteScreen::TombolTutup() {
    summaryClosed_ = true;
    Show(summaryPanel, false);
}

void RouteScreen::Update() {
    RouteManager* m = RouteManager::Instance();
    const RouteRun* run = m ? m->Run() : nullptr;
    Show(routeButton, m && m->Vehicle());
    SetText(routeButtonLabel,
            run ? "Rute " + std::to_string(run->route().number) : std::string("Rute: Bebas"));
    if (!run) {
        Show(panel, false);
        Show(stopMarker, false);
        Show(mapTarget, false);
        Show(summaryPanel, false);
        summaryOf_ = nullptr;
        return;
    }
    Show(panel, true);
    const Route& route = run->route();
    const RouteStop& stop = route.stops[run->Next()];
    GameObject* vehicle = m->Vehicle();
    const float metres =
        vehicle ? Vector3::Distance(vehicle->transform().Position(), stop.position) : 0.0f;
    if (run->Finished()) {
        SetText(stopName, "Rute selesai");
        SetText(distance, "");
        SetText(timetable, "");
    } else {
        SetText(stopName, std::to_string(route.number) + " " + route.name + " > " + stop.name);
        char d[32];
        if (metres >= 1000.0f)
            std::snprintf(d, sizeof d, "%.1f km", metres / 1000.0f);
        else
            std::snprintf(d, sizeof d, "%d m", static_cast<int>(metres));
        SetText(distance, run->InZone() ? std::string("Di halte") : std::string(d));
        const float late = static_cast<float>(Time::Elapsed() - run->Due(run->Next()));
        SetText(timetable, "Jadwal " + Clock(static_cast<float>(run->Due(run->Next()))) + "  " +
                               (late > 0 ? "terlambat " : "lebih awal ") + Clock(late));
    }
    SetText(onBoard,
            "Penumpang " + std::to_string(run->OnBoard()) + "/" + std::to_string(run->Capacity()));
    SetText(earnings, Rupiah(run->Earnings()));
    if (comfortFill) {
        const float c = run->Comfort();
        comfortFill->fillAmount = c;
        comfortFill->color = Color{1.0f - c * 0.8f, 0.3f + c * 0.6f, 0.2f, 1.0f};
    }

    const bool marking = !run->Finished();
    Show(stopMarker, marking);
    Show(mapTarget, marking);
    if (marking && stopMarker) {
        const float t = Time::Elapsed();
        stopMarker->transform().SetPositionAndRotation(
            stop.position + Vec3(0, 6.0f + 0.3f * std::sin(t * 2.0f), 0),
            Quaternion::Euler(0, std::fmod(t * 90.0f, 360.0f), 0));
    }
    if (marking && mapTarget) mapTarget->transform().SetPosition(stop.position);

    // The summary, once per run, until closed.
    if (run->Finished() && m->LastSummary()) {
        if (summaryOf_ != run) {
            summaryOf_ = run;
            summaryClosed_ = false;
        }
        const RouteSummary& s = *m->LastSummary();
        char comfort[16], lateness[48];
        std::snprintf(comfort, sizeof comfort, "%d%%",
                      static_cast<int>(std::lround(s.comfort * 100)));
        std::snprintf(lateness, sizeof lateness, "%s %s",
                      s.lateness > 0 ? "terlambat" : "lebih awal", Clock(s.lateness).c_str());
        SetText(summaryText,
                "Rute " + std::to_string(route.number) + " " + route.name + "\nHalte dilayani: " +
                    std::to_string(s.served) + " dari " + std::to_string(route.stops.size()) +
                    "\nPenumpang: " + std::to_string(s.passengers) +
                    "\nPendapatan: " + Rupiah(s.earnings) + "\nRata-rata " + lateness +
                    "\nKenyamanan: " + comfort + "\nPelanggaran: " + std::to_string(s.penalties));
        Show(summaryPanel, !summaryClosed_);
    } else {
        Show(summaryPanel, false);
    }
}

}  // namespace kemudi
