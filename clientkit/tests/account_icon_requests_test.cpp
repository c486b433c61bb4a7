// The buddy icon: prepared, uploaded in pieces, then set; cleared; and the problems of preparing it.
#include "clientkit/session/records/picture_problem.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

#include <stdexcept>

namespace velmorin {
namespace {

using testing::RequestTest;

// The bytes need not be a picture: the session only cuts them into pieces.
crypto::Bytes bytesOf(std::size_t size) {
    // One repeated byte is enough, as the tests choose only the size and so the number of parts.
    return crypto::Bytes(size, 0x5a);
}

// Stands for what the server returns after an upload; the tests follow the id, which SetIcon must
// then carry.
MediaInfo stored(const std::string& id) {
    return MediaInfo{.id = id, .kind = "icon", .url = "https://media.example/i.png"};
}

class IconRequestTest : public RequestTest {
protected:
    Answers heard = answers();
};

TEST_F(IconRequestTest, TheBuddyIconIsPreparedUploadedAndSet) {
    // 50,000 bytes need two parts. The first is answered with a plain ok, and the second with the
    // stored media whose id the session uses next.
    client->account().useIcon([] { return bytesOf(50'000); }, recorder(heard));
    EXPECT_EQ(sent<client::UploadPart>(1).first.kind, "icon");
    answer(server::Ok{}, tagOf<client::UploadPart>(1));
    answer(server::MediaUploaded{.media = stored("m3")}, tagOf<client::UploadPart>(2));
    EXPECT_EQ(sent<client::SetIcon>().first.media, "m3");
    // A finished upload is not yet success: the caller hears only after SetIcon is answered.
    EXPECT_TRUE(heard->empty());
    answer(server::Icon{.media = stored("m3")}, tagOf<client::SetIcon>());
    EXPECT_EQ(*heard, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(client->account().myIcon()->id, "m3");

    // Clearing it: no media key, and the answer without media clears the icon.
    client->account().setIcon(std::nullopt);
    EXPECT_FALSE(sent<client::SetIcon>(2).first.media);
    answer(server::Icon{}, tagOf<client::SetIcon>(2));
    EXPECT_FALSE(client->account().myIcon());

    client->account().setIcon("m9", recorder(heard));
    answer(server::Error{.message = "That picture isn't approved."}, tagOf<client::SetIcon>(3));
    EXPECT_EQ(heard->back(), "That picture isn't approved.");

    // A failed upload never sets the icon.
    client->account().useIcon([] { return bytesOf(10); }, recorder(heard));
    answer(server::Error{.message = "Not a picture."}, tagOf<client::UploadPart>(3));
    EXPECT_EQ(heard->back(), "Not a picture.");
    // The three are the set, the clear and the refused "m9", so the failed upload added none.
    EXPECT_EQ(count<client::SetIcon>(), 3U);
    // Refusals from the server go to the caller alone; a problem note is sent when preparing the
    // picture fails, as the last test shows.
    EXPECT_TRUE(server.receivedOf<client::NoteProblem>().empty());
}

TEST_F(IconRequestTest, ALostConnectionEndsTheWaitForTheIcon) {
    client->account().useIcon([] { return bytesOf(10); }, recorder(heard));
    answer(server::MediaUploaded{.media = stored("m4")}, tagOf<client::UploadPart>());
    // Waits until SetIcon is out, so the dropped connection interrupts the wait for the icon and
    // not the upload.
    sent<client::SetIcon>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return !heard->empty(); }));
    EXPECT_EQ(*heard, std::vector<std::optional<std::string>>{"Lost the connection to the server."});
    // The upload succeeded, but the member's icon changes only with the server's Icon answer.
    EXPECT_FALSE(client->account().myIcon());
}

TEST_F(IconRequestTest, AnIconThatCannotBePreparedIsReportedToTheMemberAndTheOperators) {
    struct Case {
        std::function<crypto::Bytes()> prepare;
        const char* text;
    };
    // Each PictureProblem kind has its own sentence. The last case throws another exception type,
    // whose own text must not reach the member, who gets a general sentence instead.
    const Case cases[] = {
        {[]() -> crypto::Bytes { throw PictureProblem(PictureProblem::Kind::unreadable); },
         "That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP."},
        {[]() -> crypto::Bytes { throw PictureProblem(PictureProblem::Kind::tooBig); },
         "That image is too detailed to fit in 1 MB, even shrunk. Try a simpler one."},
        {[]() -> crypto::Bytes { throw PictureProblem(PictureProblem::Kind::tooBigSmall); },
         "That picture is too detailed to fit in 128 KB, even at 128\u00D7128. Try a simpler one."},
        {[]() -> crypto::Bytes { throw PictureProblem(PictureProblem::Kind::tooBigAnimation); },
         "That animation is too big even at 128\u00D7128 (icons and props can be 256 KB animated). Try one "
         "with "
         "fewer frames or colors."},
        {[]() -> crypto::Bytes { throw std::runtime_error("decoder gave up"); },
         "That file isn't a picture Velmorin can read."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        std::optional<std::string> result;
        client->account().useIcon(cases[i].prepare,
                                  [&](const testing::RefusalText& error) { result = error; });
        // Checked without waiting: with preparation failing, the callback has run by the time
        // useIcon returns.
        EXPECT_EQ(result, cases[i].text);
        // The notes pile up on one connection, so case i finds its own at position i + 1.
        const auto [note, tag] = sent<client::NoteProblem>(i + 1);
        EXPECT_EQ(note.kind, "upload");
        EXPECT_EQ(note.text, std::string("Icon: ") + cases[i].text);
        // No tag, because nobody waits for an answer to the note.
        EXPECT_FALSE(tag);
    }
    // A failure in preparing ends the request before a single part goes out.
    EXPECT_EQ(count<client::UploadPart>(), 0U);
}

} // namespace
} // namespace velmorin
