#pragma once
// python3-cryptography as the independent side of the sealed logs: it opens box lines and seals texts
// with a key given in hex, one line of input to one line of output.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmorin::testing {

inline std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (const uint8_t byte : bytes) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

// "open": each input line a Base64 box, each output its text (or "!" when it doesn't open).
// "seal": each input line a text, each output line its Base64 box.
inline std::vector<std::string> pythonAead(const std::string& mode, const std::string& keyHex,
                                           const std::vector<std::string>& lines) {
    static const char* script = R"(
import base64, os, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
mode, key, ad = sys.argv[1], AESGCM(bytes.fromhex(sys.argv[2])), sys.argv[3].encode()
for line in sys.stdin.buffer.read().split(b"\n")[:-1]:
    if mode == "seal":
        nonce = os.urandom(12)
        print(base64.b64encode(nonce + key.encrypt(nonce, line, ad)).decode())
    else:
        try:
            box = base64.b64decode(line, validate=True)
            print(key.decrypt(box[:12], box[12:], ad).decode().encode().hex())
        except Exception:
            print("!")
)";
    QProcess python;
    python.start("python3", {"-c", script, QString::fromStdString(mode), QString::fromStdString(keyHex),
                             "Velmorin sealed log v1"});
    std::string input;
    for (const std::string& line : lines) {
        input += line + "\n";
    }
    python.write(input.data(), static_cast<qint64>(input.size()));
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::string> out;
    const QByteArray all = python.readAllStandardOutput();
    for (const QByteArray& line : all.split('\n')) {
        // Opened texts come back in hex, so a text may hold line breaks.
        out.push_back(mode == "open" && line != "!" ? QByteArray::fromHex(line).toStdString()
                                                    : line.toStdString());
    }
    out.pop_back();
    return out;
}

} // namespace velmorin::testing
