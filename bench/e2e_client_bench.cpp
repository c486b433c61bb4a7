// What the encryption client costs where the member waits for it: an IM sealed for ten devices and handed
// to the server, a kept batch of 100 IMs opened at sign-on, and one store change of a device that has
// sessions with 20 peers (every send and every received IM makes one). The server answers in process; the
// vault lies in a temporary folder under the memory keyring, so sealing and writing its files count too.
#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace velmorin {
namespace {

using namespace e2etest;

constexpr int64_t alice = 42;
constexpr int64_t bob = 77;

struct Vault {
    QTemporaryDir folder;
    std::unique_ptr<KeychainBackend> keychain = makeMemoryKeychain();
    E2EVault open() {
        return E2EVault(std::filesystem::path(folder.path().toStdString()), "Velmorin E2E bench", *keychain);
    }
};

// Runs the event loop until the operation's completion has come.
template <typename T> T awaited(const std::function<void(std::function<void(T)>)>& start) {
    std::optional<T> result;
    start([&](T value) { result = std::move(value); });
    while (!result) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return std::move(*result);
}

std::shared_ptr<E2EClient> clientOf(Vault& vault, E2EClient::Ask ask) {
    auto made = awaited<E2EClient::Made>([&](auto done) {
        E2EClient::make(
            {.account = alice, .host = "bench.example", .vault = vault.open(), .ask = std::move(ask)}, done);
    });
    return std::get<std::shared_ptr<E2EClient>>(made);
}

std::vector<Phone> phones(int count, int64_t account, const std::string& name) {
    std::vector<Phone> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({account, name, E2EDevice::make(name + std::to_string(i), conversationStart)});
    }
    return out;
}

void SendToTenDevices(benchmark::State& state) {
    Vault vault;
    Directory directory;
    for (const Phone& phone : phones(10, bob, "bob")) {
        directory.publish(phone);
    }
    auto client = clientOf(vault, [&](const ClientMessage& message, E2EClient::Reply reply) {
        if (const auto* keys = std::get_if<client::GetKeys>(&message)) {
            const int64_t number = keys->name == "bob" ? bob : alice;
            reply(
                server::Keys{.name = keys->name, .number = number, .devices = directory.list(number, true)});
        } else {
            reply(server::Sent{.id = "id", .at = 1});
        }
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(awaited<E2EClient::Sent>(
            [&](auto done) { client->send({.text = "How are you today?"}, "bob", bob, "alice", done); }));
    }
}

void OpenAKeptBatchOfAHundred(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Vault vault;
        bool acknowledged = false;
        auto client = clientOf(vault, [&](const ClientMessage& message, E2EClient::Reply reply) {
            acknowledged = acknowledged || std::holds_alternative<client::AckEncrypted>(message);
            reply(server::Ok{});
        });
        const E2EPublish published = client->store().change([](E2EDevice& device, E2EStore::Extras&) {
            return device.publication("Velmorin for Linux", "linux");
        });
        const E2EDeviceKeys listed{.device = published.device,
                                   .name = published.name,
                                   .identity = published.identity,
                                   .signedPrekey = published.signedPrekey,
                                   .oneTimePrekey = published.oneTimePrekeys->front()};
        Phone sender = phones(1, bob, "bob").front();
        const Phone receiver{alice, "alice", E2EDevice{}};
        std::vector<E2EMessage> batch;
        for (int i = 0; i < 100; ++i) {
            const E2ESend send =
                sender.state.seal({.text = "Kept for you " + std::to_string(i)}, "alice", {{alice, listed}})
                    .send;
            batch.push_back(delivered(sender, receiver, send, client->deviceID()));
        }
        state.ResumeTiming();
        client->receive(
            batch, [](const E2EReceived&) {}, [](const E2EMessage&) {});
        while (!acknowledged) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

void StoreChangeWithTwentyPeers(benchmark::State& state) {
    Vault vault;
    const E2EStore store(vault.open(), alice, "bench.example");
    Directory directory;
    for (const Phone& phone : phones(20, bob, "bob")) {
        directory.publish(phone);
    }
    store.change([&](E2EDevice& device, E2EStore::Extras&) {
        device.seal({.text = "hello"}, "bob", directory.fetch({bob}));
    });
    for (auto _ : state) {
        store.change([](E2EDevice&, E2EStore::Extras&) {});
    }
}

BENCHMARK(SendToTenDevices)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAKeptBatchOfAHundred)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreChangeWithTwentyPeers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmorin

// The client posts its results through the event loop, so the program needs an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
