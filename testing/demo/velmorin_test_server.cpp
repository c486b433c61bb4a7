// A Velmorin server to sign on to while trying the client: the demo world (testing/demo/demo_world.hpp)
// on 127.0.0.1 over TLS with a certificate of its own. Test-only: nothing here is installed. It prints
// "127.0.0.1:<port>" on its first line once it listens, then what the member needs to know on the
// following lines, and runs until it is stopped. Stopped by SIGTERM, SIGINT or SIGHUP it ends as it
// would on its own, so that the encrypted resident's folder goes with it.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/termination_signal.hpp"
#include "protocol/wire/certificate_fingerprint.hpp"
#include "testing/demo/demo_world.hpp"
#include "testing/demo/encrypted_resident.hpp"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <span>
#include <string>

namespace {

std::string fingerprint(const velmorin::testing::TestIdentity& identity) {
    const QByteArray der = identity.certificate.toDer();
    return velmorin::CertificateFingerprint::sha256(
        std::span(reinterpret_cast<const uint8_t*>(der.constData()), static_cast<std::size_t>(der.size())));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Made first, so that it still holds while the world and the resident are put away.
    const velmorin::TerminationSignal stopped([] { QCoreApplication::quit(); });
    try {
        using velmorin::testing::DemoWorld;
        const auto options = DemoWorld::options();
        DemoWorld world(options);
        // The encrypted resident's session keeps its keys in memory, never in the keyring of whoever
        // runs the demo.
        velmorin::Keychain::setBackend(velmorin::makeMemoryKeychain());
        velmorin::testing::EncryptedResident joan(DemoWorld::encryptedName, world.encryptedPassword(),
                                                  world.server().plainPort());
        std::printf("127.0.0.1:%u\n", static_cast<unsigned>(world.server().port()));
        std::printf("Certificate fingerprint (SHA-256): %s\n", fingerprint(*options.tls).c_str());
        std::printf("Sign on as %s, password %s; as %s (an operator), password %s.\n", DemoWorld::memberName,
                    DemoWorld::memberPassword, DemoWorld::operatorName, world.operatorPassword().c_str());
        // In the words and order of the account form, which has Host and Port apart.
        std::printf(
            "Outside networks (Settings \u2192 Accounts: turn AIM on, then Add an AIM Account\u2026): Host "
            "127.0.0.1, "
            "Port %u with Protocol OSCAR or Port %u with Protocol TOC, Screen name %s, Password %s.\n",
            static_cast<unsigned>(world.oscar().port()), static_cast<unsigned>(world.toc().port()),
            DemoWorld::outsideName, world.outsidePassword().c_str());
        // Where the client looks for the server's own pages: https on its host, never its port.
        constexpr quint16 pagesPort = 443;
        if (world.servePagesAt(pagesPort)) {
            std::printf(
                "House rules, privacy and password recovery: https://127.0.0.1/rules, /privacy, /recover.\n");
        } else {
            std::printf("House rules, privacy and password recovery are not served: port %u is taken or "
                        "needs the right "
                        "to listen there.\n",
                        static_cast<unsigned>(pagesPort));
        }
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmorin-test-server: %s\n", error.what());
        return 1;
    }
}
