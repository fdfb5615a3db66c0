// Livery sharing between players: the owner's image goes out once as buffered chunks (or
// as default-livery calls, or not at all with a built-in livery), and another player's
// copy, also one that joins later, decodes it onto its five livery renderers.
#include <cmath>
#include <filesystem>

#include "ModFixture.h"
#include "engine/core/Scene.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/TextureHelper.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

// Draws a test image whose red grows along x and green along y, with a blue checkerboard of
// 32-pixel squares, so that shifts, flips and bad scaling all cost similarity. The side must be at
// least 2, because the ramps divide by side - 1.
Bitmap Picture(int side) {
    Bitmap b(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = b.At(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (side - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (side - 1));
            // Integer division picks the square: x = 40, y = 0 gives 1 + 0, which is odd, so blue
            // is 200. At x = 40, y = 40 the sum is 2 and blue is 40.
            p[2] = static_cast<std::uint8_t>((x / 32 + y / 32) % 2 ? 200 : 40);
            p[3] = 255;
        }
    return b;
}

// Peak signal-to-noise ratio in decibels over the colour bytes, higher being closer. Images of
// different size score 0, so a wrongly sized result fails the 30 dB checks instead of being
// compared out of step.
double Psnr(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double se = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (i % 4 != 3) se += std::pow(double(a.pixels[i]) - double(b.pixels[i]), 2);
    // Three of four bytes are colour, hence the 3 / 4. The small term keeps identical images from
    // dividing by zero; they score about 138 dB.
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(a.pixels.size() * 3 / 4) + 1e-9));
}

class Sharing : public OnlineTest {
protected:
    Sharing() {
        RegisterModCar(rt);
        // The test's name is part of the folder name, so two tests of this fixture do not write to
        // the same livery.png.
        dir =
            std::filesystem::temp_directory_path() /
            ("kemudi-livery-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // The fixture is destroyed after a failed assertion too, so the folder goes away either way.
    ~Sharing() override { std::filesystem::remove_all(dir); }

    std::string WritePng(const Bitmap& picture) {
        const std::string path = (dir / "livery.png").string();
        EXPECT_TRUE(picture.SavePng(path));
        return path;
    }
    // Runs frames, letting each worker job finish before the next frame.
    void Run(LiveryEncoder& enc, int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            enc.WaitForJobs();
        }
    }
    void InRoom() {
        Prefs::SetString("GameType", "Online");
        Prefs::SetInt("VehicleID", 1);
        LoadScene("Play", [](Scene&) {});
        other = &JoinRoomOne();
    }
    std::string Calls(std::int32_t view, const char* method) const {
        return "rpc " + std::to_string(view) + " " + method;
    }
    std::filesystem::path dir;
    Device* other = nullptr;
};

TEST_F(Sharing, TheImageIsCompressedOnceAndGoesOutOnceWhileItIsUnchanged) {
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("VehicleID", 1);
    // The path is stored before the vehicle is created, so its encoder finds a custom image for
    // vehicle 1 from the start.
    Prefs::SetString("Livery1", WritePng(Picture(300)));
    GameObject* car = Instantiate("ModCar");
    auto& enc = car->Get<LiveryEncoder>();
    std::vector<LiveryStream::Bytes> chunks;
    enc.onChunk = [&](const LiveryStream::Bytes& c) { chunks.push_back(c); };
    Run(enc, 500);  // ten seconds at the stream rate of 20 a second
    EXPECT_EQ(enc.Encodes(), 1);
    ASSERT_GT(enc.LastJpegSize(), 0);
    // Division rounded up to whole chunks of 1400 bytes: 2801 bytes give 4200 / 1400 = 3, while
    // 2800 give 4199 / 1400 = 2. Equality shows both that sending finished and that it did not
    // start over.
    EXPECT_EQ(chunks.size(), static_cast<std::size_t>((enc.LastJpegSize() + 1399) / 1400));
    EXPECT_EQ(enc.FrameId(), 1);

    // The other copy's decoder puts it on all five renderers, scaled to 1024 x 1024.
    GameObject* copy = Instantiate("ModCar");
    auto& dec = copy->Get<LiveryDecoder>();
    for (const auto& c : chunks) dec.Intake(c);
    // Decoding runs as a worker job, and the frames after it let the finished picture reach the
    // renderers.
    dec.WaitForJobs();
    Frames(2);
    ASSERT_TRUE(dec.ReceivedTexture());
    // The reference goes through the same scaling, because the comparison needs equal sizes and
    // the received image is 1024 on each side.
    const Bitmap expected = TextureHelper::ScaleBitmap(Picture(300), 1024, 1024);
    EXPECT_GT(Psnr(dec.ReceivedTexture()->GetImage(), expected), 30.0);
    // The pointers are compared, so the renderers must share the one received texture and not hold
    // equal copies.
    for (Renderer* r : copy->Get<VehicleMod>().LiveryRenderers())
        EXPECT_EQ(r->SharedMaterial()->mainTexture, dec.ReceivedTexture());
    EXPECT_TRUE(dec.Ready());

    // Switched off and on, the vehicle sends its image again as the next frame.
    car->SetActive(false);
    car->SetActive(true);
    Run(enc, 5);
    EXPECT_EQ(enc.Encodes(), 2);
    EXPECT_EQ(enc.FrameId(), 2);
    // Frame ids count from 0 and FrameId already names the next one: the first image went out as
    // 0, the second as 1, and the encoder now stands at 2.
    EXPECT_EQ(LiveryStream::ReadHeader(chunks.back())->frameId, 1);
}

TEST_F(Sharing, ABadOrTinyImageLeavesTheRenderersAsTheyWere) {
    GameObject* copy = Instantiate("ModCar");
    auto& dec = copy->Get<LiveryDecoder>();
    Renderer* body = copy->Get<VehicleMod>().MeshBody.Get();
    // The texture pointer is kept so that the check at the end notices a replacement even by a
    // texture that looks the same.
    const auto before = body->SharedMaterial()->mainTexture;
    LogCapture log;
    const auto tiny = LiveryCodec::EncodeJpeg(Picture(8));
    for (const auto& c : LiveryStream::Chunk(tiny, 0, false)) dec.Intake(c);
    dec.WaitForJobs();
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Received livery is too small: 8 x 8"));
    // The bytes unpack correctly but are no JPEG, so this fails one step later than a broken gzip
    // stream would. It is sent as frame 1, so the assembler starts afresh after the tiny image in
    // frame 0.
    const auto junk = LiveryStream::Chunk(LiveryCodec::Gzip(LiveryStream::Bytes(3000, 7)), 1, true);
    for (const auto& c : junk) dec.Intake(c);
    dec.WaitForJobs();
    Frames(1);
    EXPECT_EQ(body->SharedMaterial()->mainTexture, before);
    // A failed image still leaves the decoder ready, so a vehicle with a bad livery does not stay
    // waiting. Only the count of decoded images remains at zero.
    EXPECT_TRUE(dec.Ready());
    EXPECT_EQ(dec.Decoded(), 0);
}

TEST_F(Sharing, OnlineTheOwnersChunksAreBufferedForLateJoiners) {
    Prefs::SetString("Livery1", WritePng(Picture(200)));
    InRoom();
    GameObject* car = Net().Instantiate("ModCar", Vec3(0.0f), Quat(1, 0, 0, 0));
    auto& enc = car->Get<LiveryEncoder>();
    const auto view = car->Get<net::NetworkView>().viewID;
    Run(enc, 40);
    const int chunks = (enc.LastJpegSize() + 1399) / 1400;
    // With a single chunk the test could not tell whether the whole sequence is buffered, so it
    // stops here unless there are several.
    ASSERT_GT(chunks, 1);
    // This device joins after the sending is over, so what it counts comes from the room's buffer.
    Device& late = DeviceInRoom("Cici", "Room One", false);
    EXPECT_EQ(other->Count(Calls(view, "RPC_SendMessage")), chunks);
    EXPECT_EQ(late.Count(Calls(view, "RPC_SendMessage")), chunks);
    EXPECT_EQ(late.Count(Calls(view, "RPC_Livery_Default")), 0);
    EXPECT_EQ(enc.Encodes(), 1);
}

// With no image path stored the encoder still works through its chunks, but each goes out as a
// default call without the image bytes. A built-in livery replaces both kinds of call by a single
// livery number.
TEST_F(Sharing, OnlineWithoutACustomImageEachChunkSaysDefaultAndABuiltInLiverySendsNone) {
    InRoom();
    GameObject* car = Net().Instantiate("ModCar", Vec3(0.0f), Quat(1, 0, 0, 0));
    auto& enc = car->Get<LiveryEncoder>();
    const auto view = car->Get<net::NetworkView>().viewID;
    Run(enc, 10);
    const int chunks = (enc.LastJpegSize() + 1399) / 1400;
    EXPECT_GT(chunks, 0);
    EXPECT_EQ(other->Count(Calls(view, "RPC_Livery_Default")), chunks);
    EXPECT_EQ(other->Count(Calls(view, "RPC_SendMessage")), 0);

    // Index 0 is a valid built-in livery, so the key's presence counts and not whether its value
    // is non-zero. The second vehicle has its own view id, which keeps its calls apart from the
    // first one's.
    Prefs::SetInt("LiveryReady1", 0);
    GameObject* second = Net().Instantiate("ModCar", Vec3(0.0f), Quat(1, 0, 0, 0));
    const auto secondView = second->Get<net::NetworkView>().viewID;
    Run(second->Get<LiveryEncoder>(), 10);
    EXPECT_EQ(other->Count(Calls(secondView, "RPC_Livery_Default")), 0);
    EXPECT_EQ(other->Count(Calls(secondView, "RPC_SendMessage")), 0);
    EXPECT_EQ(other->Count(Calls(secondView, "RPC_SetLiveryNumber")), 1);
}

// Calls with byte arrays travel on their own channel, which a real network does not keep
// in step with the others. Here that channel always arrives last, so a call sent later on
// the ordinary channel overtakes; a late joiner must still get this vehicle's livery calls
// in the order the owner sent them, whichever of image and default came last.
TEST_F(Sharing, ALateJoinerGetsTheLiveryCallsInOrderWhenTheChannelsReorder) {
    // One sending order and the livery calls a late joiner must see, in sequence.
    struct Case {
        bool defaultLast;
        std::vector<std::string> order;
    };
    const Case cases[] = {{true, {"RPC_SendMessage", "RPC_SendMessage", "RPC_Livery_Default"}},
                          {false, {"RPC_Livery_Default", "RPC_SendMessage", "RPC_SendMessage"}}};
    InRoom();
    hub.SetLateChannel(net::Channel::Bulk);
    // 2000 bytes split into 1400 and 600, hence two image calls in the expected orders. The
    // content is no image, since only the order of calls is examined.
    const auto chunks = LiveryStream::Chunk(LiveryStream::Bytes(2000, 9), 0, false);
    for (const Case& c : cases) {
        GameObject* car = Net().Instantiate("ModCar", Vec3(0.0f), Quat(1, 0, 0, 0));
        // Takes the encoder's own output out of play, which would otherwise add livery calls to
        // the expected sequence.
        car->Get<LiveryEncoder>().onChunk = [](const LiveryStream::Bytes&) {};  // sent by hand
        Frames(2);
        const auto view = car->Get<net::NetworkView>().viewID;
        auto& send = car->Get<SendManager>();
        // Whether Livery1 is stored decides which call SendToOthers makes: with the key it sends
        // the chunk, without it the default call. The file itself does not have to exist for this.
        auto image = [&] {
            Prefs::SetString("Livery1", "/livery.png");
            for (const auto& chunk : chunks) send.SendToOthers(chunk);
        };
        auto byDefault = [&] {
            Prefs::DeleteKey("Livery1");
            send.SendToOthers(chunks[0]);
        };
        if (c.defaultLast) {
            image();
            byDefault();
        } else {
            byDefault();
            image();
        }
        // Serves as a witness: it is sent after the livery calls, yet must reach the joiner before
        // them if the late channel works as intended.
        car->Get<VehicleMod>().SyncVariantMod("Spoiler", 1);  // on the ordinary channel
        Frames(2);
        Device& late = DeviceInRoom(c.defaultLast ? "Cici" : "Dodi", "Room One", false);
        std::vector<std::string> livery;
        std::size_t firstLivery = 0, variant = 0;
        for (std::size_t i = 0; i < late.events.size(); ++i) {
            const std::string& e = late.events[i];
            // rfind with position 0 matches only at the start of the event, so a method name
            // inside an argument is not counted.
            for (const char* m : {"RPC_SendMessage", "RPC_Livery_Default"})
                if (e.rfind(Calls(view, m), 0) == 0) {
                    // Only the first match sets the index, because the list is still empty just
                    // then.
                    if (livery.empty()) firstLivery = i;
                    livery.push_back(m);
                }
            if (e.rfind(Calls(view, "RPC_SetVariantState"), 0) == 0) variant = i;
        }
        EXPECT_EQ(livery, c.order);
        // Without this check the order test would also pass on a network that never reorders, and
        // would prove nothing.
        EXPECT_LT(variant, firstLivery) << "the channels did not reorder";
    }
}

// The owner is another device that filled the room's buffer before this game joined: its
// vehicle, its image chunks and, when asked, a default livery before or after them.
class LateJoin : public Sharing {
protected:
    LiveryDecoder* JoinAfter(bool defaultBefore, bool defaultAfter) {
        Prefs::SetString("GameType", "Online");
        LoadScene("Play", [](Scene&) {});
        other = &DeviceInRoom("Andi", "Room One", true);
        hub.SetLateChannel(net::Channel::Bulk);  // the chunks' channel overtaken throughout
        const auto id = other->client.AllocateViewId();
        other->client.SendInstantiate(id, "ModCar", {}, {});
        auto sendDefault = [&] {
            other->client.SendRpc(id, "RPC_Livery_Default", net::RpcTarget::OthersBuffered, {},
                                  true);
        };
        if (defaultBefore) sendDefault();
        for (const auto& c :
             LiveryStream::Chunk(LiveryCodec::Gzip(LiveryCodec::EncodeJpeg(source)), 0, true))
            other->client.SendRpc(id, "RPC_SendMessage", net::RpcTarget::OthersBuffered,
                                  {net::Value(c)});
        if (defaultAfter) sendDefault();
        Frames(2);
        GameJoins();
        auto* view = Net().Find(id);
        if (!view) return nullptr;
        copy = &view->gameObject();
        auto& dec = copy->Get<LiveryDecoder>();
        dec.WaitForJobs();
        Frames(2);
        return &dec;
    }
    const Bitmap source = Picture(256);
    GameObject* copy = nullptr;
};

TEST_F(LateJoin, TheJoinersCopyShowsTheOwnersImageOnAllFiveRenderers) {
    // The default call precedes the image, so the image must win although its channel arrives
    // last.
    LiveryDecoder* dec = JoinAfter(true, false);
    ASSERT_TRUE(dec);
    ASSERT_EQ(dec->Decoded(), 1);
    // No scaling is needed for the comparison: the image arrives at the 256 x 256 it was sent
    // with.
    EXPECT_GT(Psnr(dec->ReceivedTexture()->GetImage(), source), 30.0);
    for (Renderer* r : copy->Get<VehicleMod>().LiveryRenderers())
        EXPECT_EQ(r->SharedMaterial()->mainTexture, dec->ReceivedTexture());
}

TEST_F(LateJoin, ADefaultSentAfterTheImageIsWhatTheJoinerEndsWith) {
    LiveryDecoder* dec = JoinAfter(false, true);
    ASSERT_TRUE(dec);
    EXPECT_TRUE(dec->Ready());
    // "Default" is the name of the texture that the test vehicle's materials start with.
    for (Renderer* r : copy->Get<VehicleMod>().LiveryRenderers())
        EXPECT_EQ(MainTextureName(r), "Default");
}

}  // namespace
}  // namespace kemudi::test
