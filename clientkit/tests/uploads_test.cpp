// Picture uploads in pieces over the chat connection, and the note of a picture that could not be
// prepared.
#include "clientkit/tests/request_fixture.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <QByteArray>
#include <QRegularExpression>

#include <stdexcept>

namespace velmorin {
namespace {

using testing::RequestTest;

// Repeatable bytes that differ from piece to piece. With i * 7 alone the pattern would repeat
// every 256 bytes and all full pieces would be equal; i / 251 shifts it, so byte 0 is 0 but byte
// 32,768, the first of the second piece, is 130. Swapped pieces therefore show when they are
// joined.
crypto::Bytes picture(std::size_t size) {
    crypto::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) % 256);
    }
    return bytes;
}

// Only the id matters to the tests; the other fields fill in a plausible stored picture.
MediaInfo stored(std::string id) {
    return MediaInfo{.id = std::move(id),
                     .kind = "icon",
                     .width = 128,
                     .height = 128,
                     .bytes = 10,
                     .status = "approved",
                     .url = "https://media.example/i.png"};
}

// What one upload reported.
struct Outcome {
    std::vector<double> progress;
    std::vector<Uploads::UploadResult> results;

    // Gives the message only if there was exactly one result and it was a failure. Comparing it
    // with a text therefore also checks that the upload ended once; success, no result yet or a
    // second result all give nullopt.
    std::optional<std::string> failure() const {
        if (results.size() != 1 || !std::holds_alternative<UploadFailure>(results[0])) {
            return std::nullopt;
        }
        return utf8Of(std::get<UploadFailure>(results[0]).message);
    }
};

class UploadTest : public RequestTest {
protected:
    // Both callbacks share ownership of the outcome, so one that comes late still has somewhere to
    // write after the test has let go of its own pointer.
    std::shared_ptr<Outcome> upload(crypto::Bytes bytes, const std::string& kind = "prop") {
        auto outcome = std::make_shared<Outcome>();
        client->uploads().uploadImage(
            std::move(bytes), kind, [outcome](double fraction) { outcome->progress.push_back(fraction); },
            [outcome](const Uploads::UploadResult& result) { outcome->results.push_back(result); });
        return outcome;
    }
    // Counts from 1 over all the parts sent in the test, not per upload.
    client::UploadPart piece(std::size_t n) { return sent<client::UploadPart>(n).first; }
};

TEST_F(UploadTest, PicturesThatCannotGoAreRefusedAtOnceWithoutSending) {
    struct Case {
        std::size_t size;
        const char* failure;
    };
    // 1,048,577 is one byte over the largest size taken; 1,048,576 still goes out, as the test of
    // piece counts shows. Both results are there as soon as the call returns, without a wait.
    const Case cases[] = {{1'048'577, "That image is too big, even after shrinking it."},
                          {0, "That image is empty."}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        const auto outcome = upload(picture(test.size));
        EXPECT_EQ(outcome->failure(), test.failure);
        EXPECT_TRUE(outcome->progress.empty());
    }
    EXPECT_EQ(count<client::UploadPart>(), 0U);
}

TEST_F(UploadTest, PiecesGoOneAtATimeAndReportProgressOnlyWhenTaken) {
    // Comes to 98,309 bytes: three full pieces of 32,768 and a fourth of 5.
    const crypto::Bytes bytes = picture(3 * 32'768 + 5);
    const auto outcome = upload(bytes);
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QByteArray joined;
    for (std::size_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto [part, tag] = sent<client::UploadPart>(n);
        // Nothing further goes out before this piece is answered.
        EXPECT_EQ(count<client::UploadPart>(), n);
        EXPECT_EQ(part.index, static_cast<int64_t>(n - 1));
        EXPECT_EQ(part.count, 4);
        EXPECT_EQ(part.kind, "prop");
        EXPECT_TRUE(uuid.match(QString::fromStdString(part.upload)).hasMatch()) << part.upload;
        // All pieces of one upload carry the same id.
        EXPECT_EQ(part.upload, piece(1).upload);
        EXPECT_EQ(part.data.find('\n'), std::string::npos);
        // Without this option Qt skips characters that aren't Base64, and damaged data could pass.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(part.data),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.decoded.size(), n < 4 ? 32'768 : 5);
        joined += decoded.decoded;
        // The piece just sent isn't counted until it is answered: with the third one out, two
        // reports have been made.
        EXPECT_EQ(outcome->progress.size(), n - 1);
        // The first three pieces are merely acknowledged; the last is answered with the stored
        // picture, which ends the upload.
        answer(n < 4 ? ServerMessage(server::Ok{})
                     : ServerMessage(server::MediaUploaded{.media = stored("m1")}),
               *tag);
    }
    EXPECT_EQ(joined,
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    EXPECT_EQ(outcome->progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    ASSERT_EQ(outcome->results.size(), 1U);
    EXPECT_EQ(std::get<MediaInfo>(outcome->results[0]).id, "m1");
    // The answers were the upload's alone.
    EXPECT_FALSE(client->lastError());
}

TEST_F(UploadTest, PieceCountsAtTheEdges) {
    struct Case {
        std::size_t size;
        int64_t count;
    };
    // The count is the size divided by 32,768 and rounded up: 32,769 bytes need a second piece for
    // a single byte, and 1,048,576 make exactly 32.
    const Case cases[] = {{1, 1}, {32'768, 1}, {32'769, 2}, {1'048'576, 32}};
    std::size_t pieces = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        const auto outcome = upload(picture(test.size));
        // Refusing the first piece ends each upload there, so every case adds one part and the
        // running number finds it.
        const auto [part, tag] = sent<client::UploadPart>(++pieces);
        EXPECT_EQ(part.count, test.count);
        answer(server::Error{.message = "Stop."}, *tag);
        EXPECT_EQ(outcome->failure(), "Stop.");
    }
}

TEST_F(UploadTest, AnUploadThatDoesNotEndWithTheStoredPictureFails) {
    struct Case {
        const char* what;
        std::size_t size;
        // The answers to the pieces in turn.
        std::vector<ServerMessage> answers;
        const char* failure;
        std::vector<double> progress;
        std::size_t pieces;
    };
    // 40,000 bytes make two pieces and 70,000 make three. A plain ok to the last piece is a
    // failure, and progress stays at 0.5 because that piece doesn't count as taken. The refusal
    // midway comes at the second of three, after one report of a third.
    const std::vector<Case> cases = {
        {"ok to the last piece",
         40'000,
         {server::Ok{}, server::Ok{}},
         "The server didn't take the image.",
         {0.5},
         2},
        {"refused midway",
         70'000,
         {server::Ok{}, server::Error{.message = "Over your quota.", .code = ErrorCode::quotaExceeded}},
         "Over your quota.",
         {1.0 / 3},
         2},
        {"another answer", 40'000, {server::Pong{}}, "The server didn't take the image.", {}, 1},
    };
    std::size_t sentPieces = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const auto outcome = upload(picture(test.size));
        for (const ServerMessage& reply : test.answers) {
            answer(reply, *sent<client::UploadPart>(++sentPieces).second);
        }
        EXPECT_EQ(outcome->failure(), test.failure);
        EXPECT_EQ(outcome->progress, test.progress);
        // Nothing more goes out after the failure: the third piece of the 70,000 bytes is never
        // sent.
        EXPECT_EQ(count<client::UploadPart>(), sentPieces);
    }
}

TEST_F(UploadTest, OnePieceReportsFullProgressJustBeforeSuccess) {
    const auto outcome = upload(picture(100));
    // The only piece is also the last, so its answer is the stored picture at once, and it still
    // counts as progress.
    answer(server::MediaUploaded{.media = stored("m2")}, tagOf<client::UploadPart>());
    EXPECT_EQ(outcome->progress, std::vector<double>{1.0});
    ASSERT_EQ(outcome->results.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<MediaInfo>(outcome->results[0]));
}

TEST_F(UploadTest, ALostConnectionEndsTheUploadWithAFailure) {
    const auto outcome = upload(picture(40'000));
    answer(server::Ok{}, tagOf<client::UploadPart>());
    // Waits until the second piece is out, so the connection drops while that piece is unanswered.
    // Progress stays at the 0.5 of the first.
    sent<client::UploadPart>(2);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return !outcome->results.empty(); }));
    EXPECT_EQ(outcome->failure(), "Lost the connection to the server.");
    EXPECT_EQ(outcome->progress, std::vector<double>{0.5});

    // Started while the session has no connection, it fails at once.
    const auto offline = upload(picture(10));
    // Checked without a wait: the failure is reported before the call returns, and its text
    // differs from that of a connection lost on the way.
    EXPECT_EQ(offline->failure(), "Not connected.");
}

TEST_F(UploadTest, AProblemNoteNamesThePictureAndGoesUntagged) {
    // The problem comes first and the picture's purpose second, but the note puts them the other
    // way round.
    client->uploads().notePictureProblem("Too wide.", "Backdrop");
    const auto [note, tag] = sent<client::NoteProblem>();
    EXPECT_EQ(note.kind, "upload");
    EXPECT_EQ(note.text, "Backdrop: Too wide.");
    EXPECT_FALSE(tag);
}

TEST_F(UploadTest, AProblemNoteWaitsForASignedOnSession) {
    // A stalled server answers nothing, so it has to answer again for the new sign-on to succeed;
    // it is stalled once more afterwards.
    server.setStalled(false);
    client->signOff();
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
    // Makes sure the note below really falls into the time before the sign-on is complete.
    ASSERT_EQ(client->state(), ChatClient::State::connecting);
    client->uploads().notePictureProblem("Too wide.", "Backdrop");
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    server.setStalled(true);
    // The note made while connecting has not gone out even though the session is signed on by now.
    EXPECT_EQ(count<client::NoteProblem>(), 0U);
}

} // namespace
} // namespace velmorin
