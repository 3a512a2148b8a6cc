// Local playback across threads: the tone player storing and registering
// while the audio engine's playback thread pulls, several users opening and
// closing one device, and a capture device closed while the engine
// delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "TortureSupport.h"
#include "fakes/RecordingAudioRenderer.h"

namespace {

using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::RawFormat;
using zeqtest::ZeqRef;

const TavAEdeviceID kSpeaker = MakeDeviceRecord(1, 3, "Built-in Speakers", "spk");
const TavAEdeviceID kMic = MakeDeviceRecord(0, 2, "Built-in Microphone", "mic");

// Samples stored in chunks on one thread arrive whole and in order on the
// playback thread, which pulls the device's playback engine meanwhile.
TEST(LocalPlaybackThreads, StoredChunksArriveInOrder)
{
    constexpr int kChunks = 200;
    constexpr int kChunk = 480;
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeq::CZeqAudioDataProvider tone(9600);
    TavAEdeviceID speaker = kSpeaker;
    ASSERT_EQ(engines.AddAudioLocalDataRequester(speaker, &tone), ZEQ_S_OK);
    zeq::CZeqAudioDataPlaybackEng* engine = engines.GetZeqAudioPlayEng(speaker, false);
    ASSERT_NE(engine, nullptr);

    std::thread producer([&] {
        const TavWaveFormat format = zeqtest::PcmWave(48000, 32);
        for (int c = 0; c < kChunks; ++c) {
            std::vector<float> chunk(kChunk);
            for (int i = 0; i < kChunk; ++i)
                chunk[i] = static_cast<float>(c * kChunk + i + 1);
            std::vector<unsigned char> bytes = zeqtest::BytesOf(chunk);
            while (tone.StoreData(&format, bytes.data(), static_cast<unsigned>(bytes.size())) == ZEQ_S_FALSE)
                std::this_thread::yield();
        }
    });
    std::vector<float> received;
    const TavWaveFormat device = zeqtest::PcmWave(48000, 32);
    std::vector<unsigned char> block(333 * sizeof(float));
    for (int round = 0; round < 1000000 && received.size() < size_t{kChunks} * kChunk; ++round) {
        unsigned char* data = block.data();
        ASSERT_EQ(engine->GetData(data, static_cast<int>(block.size()), &device), static_cast<int>(block.size()));
        std::vector<float> floats(block.size() / sizeof(float));
        std::memcpy(floats.data(), block.data(), block.size());
        for (float v : floats) {
            if (v != 0.0f)
                received.push_back(v);
        }
        std::this_thread::yield();
    }
    producer.join();
    ASSERT_EQ(received.size(), size_t{kChunks} * kChunk);
    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(engines.RemoveAudioLocalDataRequester(speaker, &tone), ZEQ_S_OK);
}

// Providers come and go, loop and change their sink while the playback
// thread pulls.
TEST(LocalPlaybackThreads, ProvidersChangeWhileTheEnginePulls)
{
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    TavAEdeviceID speaker = kSpeaker;
    zeq::CZeqAudioDataPlaybackEng* engine = engines.GetZeqAudioPlayEng(speaker, true);
    std::vector<std::unique_ptr<zeq::CZeqAudioDataProvider>> tones;
    zeqtest::RecordingStatusSink sinks[2];
    const TavWaveFormat toneFormat = zeqtest::PcmWave(16000, 32);
    std::vector<unsigned char> clip = zeqtest::BytesOf(std::vector<float>(800, 0.1f));
    for (int i = 0; i < 5; ++i) {
        tones.push_back(std::make_unique<zeq::CZeqAudioDataProvider>(9600));
        ASSERT_EQ(tones.back()->StoreData(&toneFormat, clip.data(), static_cast<unsigned>(clip.size())), ZEQ_S_OK);
    }
    std::atomic<bool> done{false};
    std::atomic<int> pulls{0};
    std::thread playback([&] {
        const TavWaveFormat device = zeqtest::PcmWave(48000, 16);
        std::vector<unsigned char> block(1920);
        while (!done) {
            unsigned char* data = block.data();
            EXPECT_EQ(engine->GetData(data, 1920, &device), 1920);
            static_cast<void>(engine->m_fPowerDb.load());
            ++pulls;
        }
    });
    // At least 300 changes, and on until the playback thread has pulled a
    // while.
    for (int round = 0; round < 100000 && (round < 300 || pulls < 200); ++round) {
        auto& tone = *tones[round % tones.size()];
        tone.SetAudioPlayStatusSink(&sinks[round % 2]);
        tone.SetLoopNum(round % 3);
        if (round % 2 == 0) {
            const ZEQRESULT added = engines.AddAudioLocalDataRequester(speaker, &tone);
            EXPECT_TRUE(added == ZEQ_S_OK || added == ZEQ_E_FAIL);
        } else {
            EXPECT_EQ(engines.RemoveAudioLocalDataRequester(speaker, &tone), ZEQ_S_OK);
            static_cast<void>(tone.StoreData(&toneFormat, clip.data(), static_cast<unsigned>(clip.size())));
        }
    }
    done = true;
    playback.join();
    for (auto& tone : tones)
        EXPECT_EQ(engines.RemoveAudioLocalDataRequester(speaker, tone.get()), ZEQ_S_OK);
}

// A sink that removes and drops its own provider from inside the drained
// notice, while another thread adds and removes a requester of the same
// device: the notice comes after the playback locks are released, so the two
// threads never wait for each other in reverse order, and the dropped
// provider is not touched again (the sanitizer build checks that).
TEST(LocalPlaybackThreads, SinkRemovesItsRequesterInTheNoticeWhileAnotherIsAdded)
{
    constexpr int kRounds = 2000;
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    TavAEdeviceID speaker = kSpeaker;
    zeq::CZeqAudioDataPlaybackEng* engine = engines.GetZeqAudioPlayEng(speaker, true);
    ASSERT_NE(engine, nullptr);
    zeq::CZeqAudioDataProvider other(9600);
    std::atomic<bool> done{false};
    std::atomic<int> cycles{0};
    std::thread adder([&] {
        TavAEdeviceID device = kSpeaker;
        while (!done) {
            const ZEQRESULT added = engines.AddAudioLocalDataRequester(device, &other);
            EXPECT_TRUE(added == ZEQ_S_OK || added == ZEQ_E_FAIL);
            EXPECT_EQ(engines.RemoveAudioLocalDataRequester(device, &other), ZEQ_S_OK);
            ++cycles;
        }
    });
    while (cycles == 0)
        std::this_thread::yield();

    const TavWaveFormat format = zeqtest::PcmWave(48000, 32);
    std::vector<unsigned char> clip = zeqtest::BytesOf(std::vector<float>(160, 0.1f));
    std::vector<unsigned char> block(480 * sizeof(float));
    zeqtest::RecordingStatusSink sink;
    std::unique_ptr<zeq::CZeqAudioDataProvider> tone;
    sink.action = [&] {
        EXPECT_EQ(engines.RemoveAudioLocalDataRequester(speaker, tone.get()), ZEQ_S_OK);
        tone.reset();
    };
    for (int round = 0; round < kRounds; ++round) {
        tone = std::make_unique<zeq::CZeqAudioDataProvider>(9600);
        ASSERT_EQ(tone->StoreData(&format, clip.data(), static_cast<unsigned>(clip.size())), ZEQ_S_OK);
        tone->SetAudioPlayStatusSink(&sink);
        ASSERT_EQ(engines.AddAudioLocalDataRequester(speaker, tone.get()), ZEQ_S_OK);
        for (int pull = 0; pull < 100 && sink.finished == round; ++pull) {
            unsigned char* data = block.data();
            ASSERT_EQ(engine->GetData(data, static_cast<int>(block.size()), &format), static_cast<int>(block.size()));
        }
        ASSERT_EQ(sink.finished, round + 1) << "the clip drained and was reported once";
        ASSERT_EQ(tone, nullptr) << "the sink dropped its provider";
    }
    done = true;
    adder.join();
}

// Users on several threads open and close one playback device: an Open
// succeeds or, while another thread opens or closes the device, is refused
// at once; every user told "opened" closes with success, so the engine
// never saw a second open of an open device nor a close of a closed one,
// and at the end the device is closed.
TEST(LocalPlaybackThreads, ConcurrentUsersOfOnePlaybackDevice)
{
    // Made first so that it outlives the stand-in engine, whose devices may
    // still play from it until the engine is gone.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    std::atomic<int> failures{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&] {
            zeq::_tagAudioRawFormat format = RawFormat(1, 48000, 16);
            for (int i = 0; i < 200; ++i) {
                const ZEQRESULT opened = stand.manager->Open(speaker.get(), &format, &engines);
                if (opened == ZEQ_E_INVALIDSTATUS)
                    continue;
                if (opened != ZEQ_S_OK)
                    ++failures;
                else if (stand.manager->Close(speaker.get(), &engines) != ZEQ_S_OK)
                    ++failures;
            }
        });
    }
    for (auto& user : users)
        user.join();
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
}

// A capture device closed while the engine delivers: the close waits for a
// running block, and nothing reaches the renderer after it.
TEST(LocalPlaybackThreads, CaptureCloseWhileDelivering)
{
    zeqtest::StandInDeviceManager stand;
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    zeqtest::RecordingAudioRenderer renderer;
    zeq::_tagAudioRawFormat format = RawFormat(1, 16000, 16);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(stand.manager->Open(mic.get(), &format, &renderer), ZEQ_S_OK);
        std::atomic<bool> closed{false};
        std::atomic<int> afterClose{0};
        std::thread engine([&] {
            uint8_t block[320] = {};
            for (int i = 0; i < 200; ++i) {
                const bool bWasClosed = closed;
                const int32_t result =
                    tavaudioengine::testing::PushCapture(*stand.engineDevices, kMic, block, sizeof block, 0);
                if (bWasClosed && result == ZEQ_S_OK)
                    ++afterClose;
            }
        });
        std::this_thread::yield();
        ASSERT_EQ(stand.manager->Close(mic.get(), &renderer), ZEQ_S_OK);
        closed = true;
        engine.join();
        EXPECT_EQ(afterClose, 0);
    }
}

} // namespace

// A renderer that opens and closes the speaker from inside a block while
// the application closes the microphone the block comes from: the close
// waits for the block, so the manager must not be locked across it.
TEST(LocalPlaybackThreads, ARendererUsesTheManagerWhileItsDeviceCloses)
{
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    zeqtest::RecordingAudioRenderer renderer;
    corekit::testing::CallJournal journal;
    const auto closing = [&] {
        const auto calls = zeqtest::ManagerCalls(journal);
        return std::find(calls.begin(), calls.end(), "CloseDevice(mic,2,0,handler)") != calls.end();
    };
    std::atomic<bool> inBlock{false};
    std::atomic<bool> used{false};
    renderer.action = [&] {
        inBlock = true;
        while (!closing())
            std::this_thread::yield();
        zeq::_tagAudioRawFormat out = RawFormat(1, 48000, 16);
        used = stand.manager->Open(speaker.get(), &out, &engines) == ZEQ_S_OK &&
               stand.manager->Close(speaker.get(), &engines) == ZEQ_S_OK;
        return ZEQ_S_OK;
    };
    zeq::_tagAudioRawFormat format = RawFormat(1, 16000, 16);
    ASSERT_EQ(stand.manager->Open(mic.get(), &format, &renderer), ZEQ_S_OK);
    std::thread engine([&] {
        uint8_t block[320] = {};
        static_cast<void>(tavaudioengine::testing::PushCapture(*stand.engineDevices, kMic, block, sizeof block, 1));
    });
    while (!inBlock)
        std::this_thread::yield();
    zeqtest::Torture watch({});
    watch.Watched("Close of the microphone beside a renderer using the manager",
                  [&] { EXPECT_EQ(stand.manager->Close(mic.get(), &renderer), ZEQ_S_OK); });
    engine.join();
    EXPECT_TRUE(used);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
}
