// The chat-log key on a real Secret Service daemon (run under testing/scripts/with-keyring); skipped where
// none is reachable. The locked case is a suite of its own, run in a process of its own: once the
// collection is locked, it stays locked.
// Before Qt: glib names a member after one of Qt's keyword macros.
#include "clientkit/tests/e2e_store/keyring_lock.hpp"

#include "clientkit/chatlogs/chat_log_reader.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/chatlogs/python_aead.hpp"

#include <QProcess>

#include <cstdlib>
#include <filesystem>

namespace velmorin::testing {
namespace {

class ChatLogKeyring : public ChatLogTest {
protected:
    void SetUp() override {
        ChatLogTest::SetUp();
        if (std::getenv("VELMORIN_KEYRING_INNER") == nullptr) {
            GTEST_SKIP() << "runs only inside testing/scripts/with-keyring";
        }
        Keychain::setBackend(makeSecretServiceKeychain());
        try {
            Keychain::findBinary("Velmorin chat-log test", "probe");
        } catch (const KeychainUnavailable& error) {
            GTEST_SKIP() << "no Secret Service here: " << error.what();
        }
        secretTool({"clear", "service", "Velmorin logs", "account", "key"});
        defaults->set(Transcripts::Keys::format, "encrypted");
    }

    QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start("secret-tool", arguments);
        if (!input.isEmpty()) {
            tool.write(input);
        }
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(10'000));
        lastExit = tool.exitCode();
        return tool.readAllStandardOutput();
    }
    QByteArray storedKey() { return secretTool({"lookup", "service", "Velmorin logs", "account", "key"}); }

    int lastExit = -1;
};

TEST_F(ChatLogKeyring, TheKeyIsMadeByTheFirstSealedWriteOnlyAndOpensInPython) {
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    // Reading never makes the key.
    EXPECT_TRUE(ChatLogReader::recent(folder(), "Ada", "Bob", 20, 2, at).empty());
    EXPECT_FALSE(SealedLogs::key(false));
    storedKey();
    EXPECT_NE(lastExit, 0) << "no item yet";

    logs->record(chatLine("Bob", "hi there", at), withBob);
    logs->flush();
    const QByteArray key = storedKey();
    ASSERT_EQ(lastExit, 0);
    ASSERT_EQ(key.size(), 32);

    // Another writer, as after a restart, uses the same key.
    FileTranscripts again(*defaults);
    again.record(chatLine("Bob", "after a restart", at), withBob);
    again.flush();
    EXPECT_EQ(storedKey(), key);

    std::vector<std::string> lines = fileLines(imFile("Bob", at, true));
    lines.erase(lines.begin());
    EXPECT_EQ(pythonAead("open", hexOf({key.begin(), key.end()}), lines),
              (std::vector<std::string>{Transcripts::header(withBob, at), "[09:05:03] Bob: hi there",
                                        "[09:05:03] Bob: after a restart"}));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size() % 4, 0U);
    }
}

TEST_F(ChatLogKeyring, AnItemOfAnotherLengthStaysAndGivesNoKey) {
    secretTool({"store", "--label", "odd", "service", "Velmorin logs", "account", "key"}, "0123456789abcdef");
    ASSERT_EQ(lastExit, 0);
    EXPECT_FALSE(SealedLogs::key(true));
    logs->record(chatLine("Bob", "dropped", localTime(2026, 3, 7)), withBob);
    logs->flush();
    EXPECT_EQ(storedKey(), "0123456789abcdef");
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

using ChatLogKeyringLocked = ChatLogKeyring;

TEST_F(ChatLogKeyringLocked, ALockedKeyringIsLeftAsItIsAndTheLineDropped) {
    ASSERT_NO_FATAL_FAILURE(lockDefaultCollection());
    EXPECT_FALSE(SealedLogs::key(true));
    logs->record(chatLine("Bob", "dropped", localTime(2026, 3, 7)), withBob);
    logs->flush();
    EXPECT_FALSE(std::filesystem::exists(folder()));
    // Nothing was added to the keyring while it was locked.
    const QByteArray found = secretTool({"search", "--all", "service", "Velmorin logs"});
    EXPECT_TRUE(found.isEmpty()) << found.toStdString();
}

} // namespace
} // namespace velmorin::testing
