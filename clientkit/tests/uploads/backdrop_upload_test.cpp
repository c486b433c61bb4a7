/*
 * Takes a picture file through its upload to becoming a room's backdrop, with the test answering
 * in the server's place. Two requests follow one another: the picture goes out as an upload part,
 * and the media id in the answer is then sent in the request that sets the backdrop. Each answer
 * carries the tag of the request it belongs to, so a test has to pick up the request before it can
 * answer. Progress and endings are gathered in the fixture's lists, where a second ending would
 * show.
 */
#include "clientkit/tests/request_fixture.hpp"
#include "clientkit/uploads/backdrop_upload.hpp"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace velmorin::testing {
namespace {

class BackdropUploadTest : public RequestTest {
protected:
    // What the upload ended with; empty while it runs.
    std::vector<std::optional<std::string>> endings;
    std::vector<double> progress;
    QTemporaryDir folder;

    void start(const QString& path) {
        // The signals are connected only after start() has returned, so the upload has to report
        // later than that. The first test relies on it when it expects the progress to begin with
        // 0.
        BackdropUpload* upload = BackdropUpload::start(client->rooms(), client->uploads(), path, "Den");
        QObject::connect(upload, &BackdropUpload::progressed,
                         [this](double fraction) { progress.push_back(fraction); });
        QObject::connect(upload, &BackdropUpload::ended, [this](const std::optional<Sentence>& problem) {
            endings.push_back(problem ? std::optional(problem->sent()) : std::nullopt);
        });
    }

    // Writes a picture of one colour as PNG, whatever the name's extension, into a folder that is
    // removed with the fixture.
    QString picture(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(name);
        image.save(path, "png");
        return path;
    }
};

TEST_F(BackdropUploadTest, APreparedPictureIsUploadedAndSetForTheRoom) {
    start(picture("beach.png", QSize(3200, 1000)));
    const auto [piece, tag] = sent<client::UploadPart>();
    EXPECT_EQ(piece.kind, "backdrop");
    EXPECT_EQ(piece.count, 1);
    // The picture is still "pending" here, and the backdrop is set with its id all the same.
    answer(server::MediaUploaded{.media = MediaInfo{.id = "b7", .kind = "backdrop", .status = "pending"}},
           *tag);
    const auto backdrop = sent<client::SetBackdrop>();
    EXPECT_EQ(backdrop.first.room, "Den");
    EXPECT_EQ(backdrop.first.media, std::optional<std::string>("b7"));
    answer(server::Ok{}, *backdrop.second);
    ASSERT_TRUE(eventually([&] { return !endings.empty(); }));
    EXPECT_EQ(endings, (std::vector<std::optional<std::string>>{std::nullopt}));
    // A single piece gives just two reports: 0 at the start and 1 once it was taken.
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));
}

TEST_F(BackdropUploadTest, ARefusalEndsTheUploadWithItsSentence) {
    start(picture("beach.png", QSize(200, 100)));
    answer(server::MediaUploaded{.media = MediaInfo{.id = "b8"}}, tagOf<client::UploadPart>());
    // The upload itself succeeded; it is the second request that is refused. The server's sentence
    // becomes the ending unchanged.
    answer(server::Error{.message = "Only the owner can change the backdrop."}, tagOf<client::SetBackdrop>());
    ASSERT_TRUE(eventually([&] { return !endings.empty(); }));
    EXPECT_EQ(endings, (std::vector<std::optional<std::string>>{"Only the owner can change the backdrop."}));
}

TEST_F(BackdropUploadTest, AnUnreadableFileIsShownByNameAndReportedOnceWithoutIt) {
    const QString path = folder.filePath("holiday-with-alice.png");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    start(path);
    ASSERT_TRUE(eventually([&] { return !endings.empty(); }));
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0],
              "\u201Choliday-with-alice.png\u201D isn't a picture Velmorin can read. Try a PNG, JPEG, "
              "HEIC, GIF, or WebP.");
    EXPECT_EQ(count<client::NoteProblem>(), 1u);
    const auto note = sent<client::NoteProblem>().first;
    // The member sees the file's name, but the note sent to the server says "That file" instead,
    // with the purpose in front.
    EXPECT_EQ(note.text,
              "Backdrop: That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
    EXPECT_EQ(count<client::UploadPart>(), 0u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(BackdropUploadTest, TheUploadGoesOnAfterTheSettingsThatStartedItHaveGone) {
    {
        // The settings watch through a guard and close before the server answers.
        QObject settings;
        BackdropUpload* upload = BackdropUpload::start(client->rooms(), client->uploads(),
                                                       picture("night.png", QSize(64, 64)), "Den");
        // With the settings object as the connection's context, Qt drops the connection when that
        // object is destroyed at the end of this block. The upload doesn't belong to it and goes
        // on to set the backdrop.
        QObject::connect(upload, &BackdropUpload::ended, &settings,
                         [] { FAIL() << "reported to closed settings"; });
    }
    answer(server::MediaUploaded{.media = MediaInfo{.id = "b9"}}, tagOf<client::UploadPart>());
    EXPECT_EQ(sent<client::SetBackdrop>().first.media, std::optional<std::string>("b9"));
}

} // namespace
} // namespace velmorin::testing
