#include "net/server/OperatorView.h"

#include <cinttypes>
#include <cstdio>

namespace kemudi::net {

namespace {

// Nine significant digits without trailing zeros: the bound 0.0005 prints as 0.0005, where
// std::to_string would give 0.000500. The longest result is well under 32 bytes.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
// An int argument would be ambiguous between the two overloads, so MetricsText casts its int
// fields to uint64_t before passing them to One.
std::string Num(std::uint64_t v) { return std::to_string(v); }

// Label values as the format wants them: backslash, quote and newline escaped.
std::string LabelValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            // Two characters, a backslash and an n: a raw newline would end the sample's line in
            // the middle of its label.
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Collects the exposition text in out. Head has to be called once per metric name, ahead of that
// name's samples; One does both for a metric with a single value.
struct Metrics {
    std::string out;
    void Head(const char* name, const char* type, const char* help) {
        out += "# HELP kemudi_rooms_";
        out += name;
        out += ' ';
        out += help;
        out += "\n# TYPE kemudi_rooms_";
        out += name;
        out += ' ';
        out += type;
        out += '\n';
    }
    // labels is put between the braces as it comes, so the caller must have escaped the values
    // with LabelValue. Without labels the braces are left out too.
    void Sample(const char* name, const std::string& value, const std::string& labels = {}) {
        out += "kemudi_rooms_";
        out += name;
        if (!labels.empty()) out += "{" + labels + "}";
        out += ' ';
        out += value;
        out += '\n';
    }
    template <class V> void One(const char* name, const char* type, const char* help, V v) {
        Head(name, type, help);
        Sample(name, Num(v));
    }
};

// The result fits between tags and inside quoted attributes alike. Taking each char as unsigned
// matters: as negative numbers, bytes of UTF-8 characters would count as below 0x20 and be
// replaced.
std::string Html(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += "\xEF\xBF\xBD";  // U+FFFD: a control character is never shown
                else
                    out += static_cast<char>(c);
        }
    }
    return out;
}

// Shows the largest unit and the one below it and cuts off the rest: 3725 s gives "1 h 02 min",
// 90061 s gives "1 d 01 h". Negative input reads as "0 s".
std::string Duration(double seconds) {
    const auto s = static_cast<long long>(seconds < 0 ? 0 : seconds);
    char buf[48];
    if (s < 60)
        std::snprintf(buf, sizeof buf, "%lld s", s);
    else if (s < 3600)
        std::snprintf(buf, sizeof buf, "%lld min %02lld s", s / 60, s % 60);
    else if (s < 86400)
        std::snprintf(buf, sizeof buf, "%lld h %02lld min", s / 3600, s / 60 % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld d %02lld h", s / 86400, s / 3600 % 24);
    return buf;
}

}  // namespace

std::string MetricsText(const OperatorSnapshot& s) {
    Metrics m;
    m.Head("build_info", "gauge", "The server's version and protocol version (always 1).");
    m.Sample("build_info", "1",
             "version=\"" + LabelValue(s.version) + "\",protocol=\"" +
                 std::to_string(s.protocol) + "\"");
    m.One("uptime_seconds", "gauge", "Seconds since the server started.", s.uptimeSeconds);
    m.One("rooms", "gauge", "Rooms open.", static_cast<std::uint64_t>(s.rooms.size()));
    m.One("players", "gauge", "Players welcomed and connected.",
          static_cast<std::uint64_t>(s.playersOnline));
    m.One("connections", "gauge", "Connections open, the unwelcomed included.",
          static_cast<std::uint64_t>(s.connections));
    m.One("messages_received_total", "counter", "Messages received, malformed ones included.",
          s.messagesIn);
    m.One("received_bytes_total", "counter", "Bytes of the messages received.", s.bytesIn);
    m.One("messages_sent_total", "counter", "Messages sent, one per recipient.", s.messagesOut);
    m.One("sent_bytes_total", "counter", "Bytes of the messages sent, batch framing not counted.",
          s.bytesOut);
    m.One("packets_sent_total", "counter", "Packets handed to the network (a batch is one).",
          s.packetsOut);
    m.One("datagrams_sent_total", "counter", "UDP datagrams sent, acknowledgements included.",
          s.datagramsOut);
    m.One("datagrams_received_total", "counter",
          "UDP datagrams received, acknowledgements included.", s.datagramsIn);
    m.One("deliveries_total", "counter", "Calls and stream values relayed, one per recipient.",
          s.deliveries);
    m.One("malformed_total", "counter", "Messages that did not decode.", s.malformed);
    m.Head("refusals_total", "counter", "Operations refused, by reason.");
    for (const auto& [reason, n] : s.refusals)
        m.Sample("refusals_total", Num(n), "reason=\"" + LabelValue(reason) + "\"");
    m.One("kicks_total", "counter", "Players kicked by their room's master client.", s.kicks);
    m.One("timeouts_total", "counter", "Connections that stopped answering.", s.timeouts);
    m.Head("delivery_seconds", "histogram",
           "Seconds from the end of the pass before to a message's copies being handed to the "
           "network: at most what the server adds to its delivery.");
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < s.delivery.bounds.size(); ++i) {
        below += s.delivery.counts[i];
        m.Sample("delivery_seconds_bucket", Num(below), "le=\"" + Num(s.delivery.bounds[i]) + "\"");
    }
    m.Sample("delivery_seconds_bucket", Num(s.delivery.count), "le=\"+Inf\"");
    m.Sample("delivery_seconds_sum", Num(s.delivery.sum));
    m.Sample("delivery_seconds_count", Num(s.delivery.count));
    m.One("buffered_calls", "gauge", "Instantiations and calls the rooms keep for joiners.",
          s.bufferedCalls);
    m.One("buffered_bytes", "gauge", "Bytes of the rooms' buffers.", s.bufferedBytes);
    m.One("queued_bytes", "gauge", "Bytes queued for every connection.", s.queuedBytes);
    m.Head("registry", "gauge", "The registry link's state (1 for the current one).");
    m.Sample("registry", "1", "state=\"" + LabelValue(s.registry) + "\"");
    return m.out;
}

std::string StatusPage(const OperatorSnapshot& s) {
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"refresh\" content=\"10\">"
        "<title>kemudi-rooms</title><style>"
        "body{font:14px/1.4 system-ui,sans-serif;margin:2em;color:#222;background:#fafafa}"
        "h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.6em}"
        "dl{display:grid;grid-template-columns:max-content auto;gap:.2em 1.2em}"
        "dt{color:#666}dd{margin:0;font-weight:600}"
        "table{border-collapse:collapse;min-width:32em}"
        "th,td{padding:.25em .8em;border-bottom:1px solid #ddd;text-align:left}"
        "td.n,th.n{text-align:right}.empty{color:#888}"
        "</style></head><body>\n<h1>kemudi-rooms</h1>\n<dl>";
    auto item = [&](const char* id, const char* label, const std::string& value) {
        h += "<dt>" + std::string(label) + "</dt><dd id=\"" + id + "\">" + Html(value) + "</dd>";
    };
    item("version", "Version", s.version);
    item("protocol", "Protocol", std::to_string(s.protocol));
    item("uptime", "Up", Duration(s.uptimeSeconds));
    item("players-online", "Players online", std::to_string(s.playersOnline));
    item("room-count", "Rooms", std::to_string(s.rooms.size()));
    item("connections", "Connections", std::to_string(s.connections));
    item("deliveries", "Deliveries", std::to_string(s.deliveries));
    item("kicks", "Kicks", std::to_string(s.kicks));
    item("timeouts", "Timeouts", std::to_string(s.timeouts));
    item("registry", "Registry", s.registry);
    h += "</dl>\n<h2>Rooms</h2>\n";
    if (s.rooms.empty()) {
        h += "<p class=\"empty\" id=\"no-rooms\">No rooms open.</p>\n";
    } else {
        h += "<table id=\"rooms\"><thead><tr><th>Room</th><th class=\"n\">Players</th>"
             "<th class=\"n\">Age</th><th>State</th><th class=\"n\">Buffered</th>"
             "<th>Who</th></tr></thead>"
             "<tbody>\n";
        for (const auto& r : s.rooms) {
            std::string state = r.isOpen ? "open" : "closed";
            state += r.isVisible ? ", visible" : ", hidden";
            if (r.hasPassword) state += ", password";
            h += "<tr class=\"room\"><td class=\"name\">" + Html(r.name) +
                 "</td><td class=\"n players\">" + std::to_string(r.players) + "/" +
                 std::to_string(r.maxPlayers) + "</td><td class=\"n age\">" +
                 Duration(r.ageSeconds) + "</td><td class=\"state\">" + state +
                 "</td><td class=\"n buffered\">" + std::to_string(r.buffered) +
                 "</td><td class=\"who\">";
            for (std::size_t i = 0; i < r.nicknames.size(); ++i)
                h += (i ? ", " : "") + Html(r.nicknames[i]);
            h += "</td></tr>\n";
        }
        h += "</tbody></table>\n";
    }
    h += "<h2>Refusals in the last " + std::to_string(s.recentMinutes) + " minutes</h2>\n";
    if (s.recentRefusals.empty()) {
        h += "<p class=\"empty\" id=\"no-refusals\">None.</p>\n";
    } else {
        h += "<table id=\"refusals\"><thead><tr><th>Reason</th><th class=\"n\">Count</th></tr>"
             "</thead><tbody>\n";
        for (const auto& [reason, n] : s.recentRefusals)
            h += "<tr class=\"refusal\"><td class=\"reason\">" + Html(reason) +
                 "</td><td class=\"n count\">" + std::to_string(n) + "</td></tr>\n";
        h += "</tbody></table>\n";
    }
    h += "<p class=\"empty\">Figures for scrapers: <a href=\"/metrics\">/metrics</a>.</p>\n"
         "</body></html>\n";
    return h;
}

}  // namespace kemudi::net
