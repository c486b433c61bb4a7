/*
 * Runs openssl in a temporary directory and reads the PEM files it leaves there into Qt objects.
 * The directory goes when the making function returns, so the identity has to be loaded into
 * memory before that. A failed step throws instead of giving back a partial identity.
 */
#include "testing/server/test_certificates.hpp"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace velmorin::testing {
namespace {

void openssl(const QStringList& arguments) {
    QProcess process;
    process.start("openssl", arguments);
    // A program that can't be started fails the wait too, so a missing openssl also ends in the
    // exception.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
    }
}

QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

TestIdentity load(const QString& certificatePath, const QString& keyPath) {
    // The key type must match what newKey asks for; a key of another type would come out null.
    TestIdentity identity{QSslCertificate(contents(certificatePath), QSsl::Pem),
                          QSslKey(contents(keyPath), QSsl::Ec, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull()) {
        throw std::runtime_error("openssl made an unreadable certificate");
    }
    return identity;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure. Leaving the function closes the file, so openssl, run
    // afterwards, finds all the bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Used both as an -addext value and as a line of an extension file, so it has to stay in the
// name=value form both take.
const QString serverNames = "subjectAltName=DNS:localhost,IP:127.0.0.1";

// -nodes leaves the key unencrypted, so openssl asks for no passphrase and load can read it
// without one.
QStringList newKey(const QTemporaryDir& dir) {
    return {"-newkey",
            "ec",
            "-pkeyopt",
            "ec_paramgen_curve:prime256v1",
            "-nodes",
            "-keyout",
            dir.filePath("key.pem")};
}

} // namespace

TestIdentity TestCertificates::selfSigned(const QString& commonName) {
    QTemporaryDir dir;
    openssl(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=" + commonName, "-addext", serverNames,
                        "-out", dir.filePath("cert.pem")} +
            newKey(dir));
    return load(dir.filePath("cert.pem"), dir.filePath("key.pem"));
}

TestIdentity TestCertificates::authority(const QString& commonName) {
    QTemporaryDir dir;
    // These extensions let the certificate sign others; it carries no server names.
    openssl(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=" + commonName, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign", "-out", dir.filePath("cert.pem")} +
            newKey(dir));
    return load(dir.filePath("cert.pem"), dir.filePath("key.pem"));
}

TestIdentity TestCertificates::issuedBy(const TestIdentity& authority, const QString& commonName) {
    QTemporaryDir dir;
    writeFile(dir.filePath("ca.pem"), authority.certificate.toPem());
    writeFile(dir.filePath("ca-key.pem"), authority.key.toPem());
    // Signing a request doesn't copy its extensions by default, so the server names are given to
    // the signing step in this file.
    writeFile(dir.filePath("ext.cnf"), (serverNames + "\nextendedKeyUsage=serverAuth\n").toUtf8());
    openssl(QStringList{"req", "-subj", "/CN=" + commonName, "-out", dir.filePath("request.pem")} +
            newKey(dir));
    // The fresh directory has no serial number file for the authority, so -CAcreateserial makes
    // one.
    openssl({"x509", "-req", "-in", dir.filePath("request.pem"), "-CA", dir.filePath("ca.pem"), "-CAkey",
             dir.filePath("ca-key.pem"), "-CAcreateserial", "-days", "2", "-extfile", dir.filePath("ext.cnf"),
             "-out", dir.filePath("cert.pem")});
    return load(dir.filePath("cert.pem"), dir.filePath("key.pem"));
}

} // namespace velmorin::testing
