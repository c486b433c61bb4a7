#pragma once
// Certificates made at run time with the openssl command: a self-made server certificate, an
// authority of the test's own and certificates it issues. All name localhost and 127.0.0.1.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace velmorin::testing {

struct TestIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

struct TestCertificates {
    // A self-signed server certificate; each call makes a new key, so a new fingerprint.
    static TestIdentity selfSigned(const QString& commonName = "localhost");
    // A certificate authority that can issue server certificates.
    static TestIdentity authority(const QString& commonName = "Velmorin Test Authority");
    // A server certificate for localhost and 127.0.0.1 signed by `authority`.
    static TestIdentity issuedBy(const TestIdentity& authority, const QString& commonName = "localhost");
};

} // namespace velmorin::testing
