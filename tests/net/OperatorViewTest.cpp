// The operator's view: the metrics read as a scraper reads them, and the status page as a
// browser shows it, from a server with two rooms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "NetFixture.h"
#include "RawHttp.h"
#include "net/server/OperatorHttp.h"

using namespace kemudi::net;
using namespace kemudi::net::testing;

namespace {

// What a scraper keeps of the text format: families with their help, type and samples.
struct Family {
    std::string type, help;
    std::vector<std::pair<std::string, double>> samples;  // "name{labels}", value
};

// Parses as strictly as a scraper: every sample belongs to a family declared before it
// with HELP and TYPE; names and label sets are well formed; values are numbers.
std::map<std::string, Family> Scrape(const std::string& text, std::string* error) {
    static const std::regex help(R"(^# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$)");
    static const std::regex type(
        R"(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)$)");
    // In the sample pattern m[1] is the name, m[2] the whole label set with its braces and m[5]
    // the value; the groups between belong to single labels, so a group added here shifts the
    // numbers. A quote inside a label value passes only behind a backslash.
    static const std::regex sample(
        R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*",?)*\})? (\S+)$)");
    std::map<std::string, Family> out;
    std::istringstream in(text);
    std::string line, current;
    std::smatch m;
    // Drops the families already read and returns an empty map. On success error is left
    // untouched, so the caller passes in an empty string and tests that: empty text gives an empty
    // map too.
    auto fail = [&](const std::string& why) {
        *error = why + ": " + line;
        return std::map<std::string, Family>{};
    };
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, help)) {
            current = m[1];
            if (out.count(current)) return fail("family declared twice");
            out[current].help = m[2];
        } else if (std::regex_match(line, m, type)) {
            // Before any HELP, current is empty and cannot equal a matched name, so the name test
            // alone refuses the line. A second TYPE for the same family ends here too.
            if (m[1] != current || !out[current].type.empty()) return fail("TYPE without HELP");
            out[current].type = m[2];
        } else if (std::regex_match(line, m, sample)) {
            const std::string name = m[1];
            const Family& f = out[current];
            const bool ownName =
                name == current ||
                (f.type == "histogram" && (name == current + "_bucket" ||
                                           name == current + "_sum" || name == current + "_count"));
            if (!ownName || f.type.empty()) return fail("sample outside its family");
            char* end = nullptr;
            const std::string value = m[5];
            const double v = std::strtod(value.c_str(), &end);
            // The pattern gives value at least one character, so text strtod cannot read leaves
            // end on it. strtod takes +Inf and NaN as numbers, so both pass.
            if (*end != '\0') return fail("not a number");
            // Without labels m[2] is empty and the key is the bare name. With labels the key is
            // the text as written, so a lookup has to match label order and spacing as well.
            out[current].samples.emplace_back(name + std::string(m[2]), v);
        } else {
            return fail("line a scraper cannot read");
        }
    }
    return out;
}

// Gives -1 for a missing family or sample, which stands apart because the tests expect values of
// zero or more. If a sample name occurs twice, the first one counts.
double Value(const std::map<std::string, Family>& fs, const std::string& family,
             const std::string& sample) {
    auto it = fs.find(family);
    if (it == fs.end()) return -1;
    for (const auto& [name, v] : it->second.samples)
        if (name == sample) return v;
    return -1;
}

class Operator : public LoopbackNet {
protected:
    // Two rooms, one refusal, one kick, a room name a page must not take as markup.
    void TwoRooms() {
        InRoom("Budi", "Room One");
        InRoom("Andi", "Room One");
        Client& c = InRoom("Citra", "<b>Kota</b> & co", "rahasia");
        Client& d = Connect("Dewi");
        // The wrong password leaves Dewi connected but in no room: still one of the players, and
        // the source of the one refusal.
        d.client.JoinRoom("<b>Kota</b> & co", "salah");
        Pump();
        Client& e = InRoom("Eko", "<b>Kota</b> & co", "rahasia");
        (void)e;
        // Eko joined last and is expected at the back of Citra's list, so this kicks Eko. Budi,
        // Andi, Citra and Dewi remain, the 4 players both tests look for.
        c.client.CloseConnection(*c.client.PlayerList().back());
        Pump();
        // The tests read these 65 seconds back as an uptime of 65 and as a room age of 1 min 05 s
        // (60 + 5).
        hub.Advance(65);
        Pump();
    }
};

TEST_F(Operator, MetricsReadAsAScraperWould) {
    TwoRooms();
    std::string error;
    const auto fs = Scrape(MetricsText(server.Snapshot()), &error);
    ASSERT_TRUE(error.empty()) << error;

    struct Expect {
        const char* family;
        const char* type;
        const char* sample;
        double value;  // -1: present, any value
    };
    const std::string buildInfo = std::string("kemudi_rooms_build_info{version=\"") + kemudi::kVersion +
                                  "\",protocol=\"" + std::to_string(kProtocolVersion) + "\"}";
    const Expect expected[] = {
        {"kemudi_rooms_build_info", "gauge", buildInfo.c_str(), 1},
        {"kemudi_rooms_rooms", "gauge", "kemudi_rooms_rooms", 2},
        {"kemudi_rooms_players", "gauge", "kemudi_rooms_players", 4},
        {"kemudi_rooms_uptime_seconds", "gauge", "kemudi_rooms_uptime_seconds", 65},
        {"kemudi_rooms_refusals_total", "counter",
         "kemudi_rooms_refusals_total{reason=\"wrong password\"}", 1},
        {"kemudi_rooms_kicks_total", "counter", "kemudi_rooms_kicks_total", 1},
        {"kemudi_rooms_timeouts_total", "counter", "kemudi_rooms_timeouts_total", 0},
        {"kemudi_rooms_messages_received_total", "counter", "", -1},
        {"kemudi_rooms_received_bytes_total", "counter", "", -1},
        {"kemudi_rooms_messages_sent_total", "counter", "", -1},
        {"kemudi_rooms_sent_bytes_total", "counter", "", -1},
        {"kemudi_rooms_deliveries_total", "counter", "", -1},
        {"kemudi_rooms_buffered_calls", "gauge", "", -1},
        {"kemudi_rooms_delivery_seconds", "histogram", "", -1},
        {"kemudi_rooms_registry", "gauge", "kemudi_rooms_registry{state=\"off\"}", 1},
    };
    for (const auto& e : expected) {
        ASSERT_EQ(fs.count(e.family), 1u) << e.family;
        const Family& f = fs.at(e.family);
        EXPECT_EQ(f.type, e.type) << e.family;
        EXPECT_FALSE(f.help.empty()) << e.family;
        if (f.type == "counter") {
            EXPECT_TRUE(std::string(e.family).ends_with("_total"));
        }
        if (e.value >= 0) {
            EXPECT_EQ(Value(fs, e.family, e.sample), e.value) << e.sample;
        }
    }
    EXPECT_GT(
        Value(fs, "kemudi_rooms_messages_sent_total", "kemudi_rooms_messages_sent_total"),
        Value(fs, "kemudi_rooms_messages_received_total", "kemudi_rooms_messages_received_total") /
            2);

    // The histogram: buckets rising in le and cumulative in count, +Inf last and equal to
    // _count, and a _sum.
    const Family& h = fs.at("kemudi_rooms_delivery_seconds");
    double lastLe = -1, lastCount = 0, inf = -1, count = -1, sum = -1;
    static const std::regex bucket(R"re(kemudi_rooms_delivery_seconds_bucket\{le="([^"]+)"\})re");
    for (const auto& [name, v] : h.samples) {
        std::smatch m;
        if (std::regex_match(name, m, bucket)) {
            ASSERT_LT(inf, 0) << "a bucket after +Inf";
            if (m[1] == "+Inf") {
                inf = v;
            } else {
                const double le = std::stod(m[1]);
                EXPECT_GT(le, lastLe);
                lastLe = le;
            }
            EXPECT_GE(v, lastCount);
            lastCount = v;
        } else if (name == "kemudi_rooms_delivery_seconds_count") {
            count = v;
        } else if (name == "kemudi_rooms_delivery_seconds_sum") {
            sum = v;
        }
    }
    EXPECT_GT(count, 0);
    EXPECT_EQ(inf, count);
    EXPECT_GE(sum, 0);
}

// Runs chromium on the URL and returns the page as rendered, or nothing without one.
std::string RenderedPage(const std::string& url, const std::string& screenshot = {}) {
    // The process id keeps test processes that run at the same time out of each other's profile.
    // Both browser runs below use it, so it is removed after the second.
    const auto profile = std::filesystem::temp_directory_path() /
                         ("kemudi-operator-test-" + std::to_string(::getpid()));
    const std::string common =
        "chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--user-data-dir='" +
        profile.string() + "' ";
    std::string out;
    if (FILE* p = ::popen((common + "--dump-dom '" + url + "' 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    if (!screenshot.empty())
        std::system((common + "--window-size=900,640 --screenshot='" + screenshot + "' '" + url +
                     "' >/dev/null 2>&1")
                        .c_str());
    std::filesystem::remove_all(profile);
    return out;
}

// Returns the first capture group of each match in text order, so a pattern passed here needs a
// group. The iterator points at re, which may be a temporary of the caller; the results are copies
// and outlive it.
std::vector<std::string> All(const std::string& text, const std::regex& re) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        out.push_back((*it)[1]);
    return out;
}

TEST_F(Operator, StatusPageInABrowser) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chromium is not installed: the status page is not checked in a browser";
    TwoRooms();
    OperatorHttp http;
    std::string error;
    ASSERT_TRUE(http.Start("127.0.0.1", 0, &error)) << error;
    EXPECT_EQ(RawRequest(http.Port(), "GET", "/healthz").status, 503);  // nothing published yet
    http.Publish(server.Snapshot());
    const auto health = RawRequest(http.Port(), "GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    const auto metrics = RawRequest(http.Port(), "GET", "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.Header("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);

    const std::string dom = RenderedPage(
        "http://127.0.0.1:" + std::to_string(http.Port()) + "/",
        std::getenv("KEMUDI_OPERATOR_SCREENSHOT") ? std::getenv("KEMUDI_OPERATOR_SCREENSHOT") : "");
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "no page rendered:\n" << dom;
    EXPECT_EQ(All(dom, std::regex(R"(<td class="name">([^<]*)</td>)")),
              (std::vector<std::string>{"&lt;b&gt;Kota&lt;/b&gt; &amp; co", "Room One"}));
    EXPECT_EQ(All(dom, std::regex(R"(<td class="n players">([^<]*)</td>)")),
              (std::vector<std::string>{"1/16", "2/16"}));
    EXPECT_EQ(All(dom, std::regex(R"(<td class="who">([^<]*)</td>)")),
              (std::vector<std::string>{"Citra", "Budi, Andi"}));
    EXPECT_EQ(All(dom, std::regex(R"(<td class="n age">([^<]*)</td>)")),
              (std::vector<std::string>{"1 min 05 s", "1 min 05 s"}));
    EXPECT_EQ(All(dom, std::regex(R"(<dd id="players-online">([^<]*)</dd>)")),
              std::vector<std::string>{"4"});  // Dewi is in the lobby
    EXPECT_EQ(All(dom, std::regex(R"(<dd id="registry">([^<]*)</dd>)")),
              std::vector<std::string>{"off"});
    EXPECT_EQ(All(dom, std::regex(R"(<dd id="version">([^<]*)</dd>)")),
              std::vector<std::string>{kemudi::kVersion});
    EXPECT_EQ(All(dom, std::regex(R"(<dd id="protocol">([^<]*)</dd>)")),
              std::vector<std::string>{std::to_string(kProtocolVersion)});
    EXPECT_EQ(All(dom, std::regex(R"(<td class="reason">([^<]*)</td>)")),
              std::vector<std::string>{"wrong password"});
    EXPECT_EQ(dom.find("<b>Kota"), std::string::npos);
}

// Somebody opens connections, starts a request on each and stalls: the scraper is still
// answered (with two workers and five-second reads this took minutes).
TEST(OperatorHttpAlone, StalledClientsDoNotKeepTheScraperWaiting) {
    OperatorHttp http;
    std::string error;
    ASSERT_TRUE(http.Start("127.0.0.1", 0, &error)) << error;
    std::vector<int> stalled;
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(http.Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            const char start[] = "GET / HTTP/1.1\r\nHost: x\r\n";
            (void)!::send(fd, start, sizeof start - 1, 0);
            stalled.push_back(fd);
        }
    }
    ASSERT_GE(stalled.size(), 36u);
    const auto health = RawRequest(http.Port(), "GET", "/healthz", "", "127.0.0.1", 15000);
    EXPECT_EQ(health.body, "starting\n");  // answered; nothing published in this test
    for (int fd : stalled) ::close(fd);
}

}  // namespace
