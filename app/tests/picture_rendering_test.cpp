// The picture views drawn with sample data at 1x and 2x into screenshots/ under the build folder, for a
// person to look at: avatar icons, pictures fitted and filled, the QR code, the room backdrop with its
// badge, and the backdrop rows of the room settings in their states.
#include "app/rooms/backdrop_settings.hpp"
#include "app/rooms/room_backdrop.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/qr_code_view.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

namespace velmorin {
namespace {

using testing::eventually;
using testing::saveScreenshots;
using testing::WebAnswer;

// A picture with something to see: a gradient sky and a sun.
QByteArray scenery(int width, int height) {
    // Sizes here follow the width and height asked for, so one drawing serves icons, wide pictures
    // and backdrops. For 160 × 90 the sun is centred at (112, 40.5) and the ground starts at y =
    // 72.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor("#2f6fd0"));
    sky.setColorAt(1, QColor("#f2b66d"));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor("#ffe680"));
    painter.setPen(Qt::NoPen);
    // Both radii come from the height, which keeps the sun round at any aspect ratio; a sun that
    // looks oval in a screenshot means the view stretched the picture.
    painter.drawEllipse(QPointF(width * 0.7, height * 0.45), height * 0.18, height * 0.18);
    painter.fillRect(QRectF(0, height * 0.8, width, height * 0.2), QColor("#2e5a3a"));
    // Ended by hand because the painter would otherwise still be active on the image while it is
    // encoded.
    painter.end();
    return *encodePng(image);
}

// Each test gets its own server and an empty picture cache, so a picture fetched by one test can't
// satisfy another.
class PictureRendering : public testing::SessionFixture {
protected:
    // The test web server listens on 127.0.0.1, which only the member's own server may be.
    PictureRendering() { cache.setOwnServer("127.0.0.1"); }

    // Must stay ahead of the server and the cache: members are destroyed in reverse order, so this
    // one flushes the deletions those two leave behind.
    testing::DeferredDeletes deferredDeletes;
    // Creating the server also puts its certificate into the default TLS configuration, which
    // therefore happens before the cache is constructed.
    std::unique_ptr<testing::TestWebServer> web = testing::trustedWebServer();
    RemoteImages cache;
};

TEST_F(PictureRendering, AvatarIcons) {
    web->answer("/icon.png", WebAnswer{.body = scenery(96, 96)});
    web->answer("/wide.png", WebAnswer{.body = scenery(160, 90)});
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    const QFont font = TextStyles::font(TextRole::avatar);
    QFont small = font;
    small.setPixelSize(24);
    // The cases in order: no address, which gives a bare emoji; an address that never resolves,
    // which keeps the emoji in its frame; a square picture; a 16:9 picture; and the square one
    // again at 28 pixels with a smaller font.
    std::vector<AvatarIcon*> icons{
        new AvatarIcon(Avatar{"\U0001F98A", std::nullopt, 64, font}, nullptr, cache),
        new AvatarIcon(Avatar{"\U0001F98A", "https://media.example.invalid/never.png", 64, font}, nullptr,
                       cache),
        new AvatarIcon(Avatar{"\U0001F98A", web->url("/icon.png").toString().toStdString(), 64, font},
                       nullptr, cache),
        new AvatarIcon(Avatar{"\U0001F98A", web->url("/wide.png").toString().toStdString(), 64, font},
                       nullptr, cache),
        new AvatarIcon(Avatar{"\U0001F427", web->url("/icon.png").toString().toStdString(), 28, small},
                       nullptr, cache),
    };
    // The icons were made without a parent; adding them to the layout hands them to the row, which
    // deletes them.
    for (AvatarIcon* icon : icons) {
        layout->addWidget(icon);
    }
    row.show();
    // The second icon is left out because its picture can never arrive.
    ASSERT_TRUE(eventually([&] { return icons[2]->showsPicture() && icons[3]->showsPicture(); }));
    saveScreenshots(row, "avatar-icons");
}

TEST_F(PictureRendering, PicturesFittedAndFilled) {
    web->answer("/wide.png", WebAnswer{.body = scenery(240, 120)});
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    std::vector<RemoteImage*> views;
    for (const PictureFit fit : {PictureFit::fit, PictureFit::fill}) {
        auto* placeholder = new QLabel(QStringLiteral("placeholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        // A square box against a 2:1 picture makes the two modes differ: fit draws 120 × 60 with
        // bands of 30 above and below, fill draws 240 × 120 and loses 60 at each side.
        placeholder->setFixedSize(120, 120);
        placeholder->setStyleSheet(QStringLiteral("background: #d8d8e0"));
        views.push_back(new RemoteImage(web->url("/wide.png"), fit, placeholder, nullptr, cache));
        layout->addWidget(views.back());
    }
    row.show();
    ASSERT_TRUE(eventually([&] { return views[0]->picture() && views[1]->picture(); }));
    saveScreenshots(row, "remote-image-fit-and-fill");
}

TEST_F(PictureRendering, QRCode) {
    QRCodeView code("otpauth://totp/Velmorin:ada?secret=JBFHX9CSUMMI2IFV&issuer=Velmorin", 5);
    // No layout sizes this view, so it takes its own hint: the code's modules plus the quiet zone
    // on both sides, at 5 pixels each.
    code.resize(code.sizeHint());
    code.show();
    saveScreenshots(code, "qr-code");
}

TEST_F(PictureRendering, RoomBackdropWaitingForApproval) {
    web->answer("/backdrop.png", WebAnswer{.body = scenery(800, 500)});
    RoomBackdrop backdrop(RoomInfo{.name = "Den",
                                   .scene = "lounge",
                                   .backdrop = "b7",
                                   .backdropURL = web->url("/backdrop.png").toString().toStdString(),
                                   .backdropPending = true},
                          nullptr, cache);
    // The same 8:5 shape as the 800 × 500 picture.
    backdrop.resize(480, 300);
    backdrop.show();
    ASSERT_TRUE(eventually([&] { return backdrop.image().picture() != nullptr; }));
    saveScreenshots(backdrop, "room-backdrop-pending");
}

TEST_F(PictureRendering, BackdropSettingsRows) {
    web->answer("/backdrop.png", WebAnswer{.body = scenery(800, 500)});
    auto client = makeClient();
    QTemporaryDir folder;
    // The name ends like a picture's but the content is text, so only reading the file can reveal
    // the problem.
    const QString unreadable = testing::notAPicture(folder.filePath("notes.png"));

    const RoomInfo plain{.name = "Den", .scene = "lounge"};
    // Copied from the plain room so that the states differ in nothing but the backdrop fields.
    RoomInfo pictured = plain;
    pictured.backdrop = "b7";
    pictured.backdropURL = web->url("/backdrop.png").toString().toStdString();
    pictured.backdropPending = true;
    const struct {
        RoomInfo room;
        bool chooseUnreadable;
        QString name;
    } states[] = {{plain, false, "backdrop-settings"},
                  {plain, true, "backdrop-settings-problem"},
                  {pictured, false, "backdrop-settings-picture"}};
    for (const auto& state : states) {
        QWidget sheet;
        auto* form = new QFormLayout(&sheet);
        form->addRow(QStringLiteral("Name"), new QLabel(QStringLiteral("Den")));
        // The widgets behind these rows are found below by object name, so renaming one there
        // makes the lookup return null.
        new BackdropSettings(client->rooms(), client->uploads(), state.room, state.room.scene, *form, cache);
        sheet.resize(440, sheet.sizeHint().height());
        sheet.show();
        if (state.chooseUnreadable) {
            // The click runs its handler before returning, and the chooser has to be open without
            // blocking by then for the next line to find it.
            sheet.findChild<QPushButton*>("backdropChoose")->click();
            auto* chooser = sheet.findChild<QFileDialog*>("backdropChooser");
            ASSERT_NE(chooser, nullptr);
            chooser->selectFile(unreadable);
            // QFileDialog makes accept() protected while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(chooser)->accept();
            ASSERT_TRUE(eventually([&] { return sheet.findChild<QLabel*>("backdropProblem")->isVisible(); }));
        }
        // Waiting in the plain states would only time out, as they have no picture to load.
        if (state.room.backdrop) {
            auto* preview = sheet.findChild<RoomBackdrop*>("backdropPreview");
            ASSERT_TRUE(eventually([&] { return preview->image().picture() != nullptr; }));
        }
        // Measured again because the problem message or the loaded preview may have changed the
        // height the rows need.
        sheet.resize(440, sheet.sizeHint().height());
        saveScreenshots(sheet, state.name);
    }
}

} // namespace
} // namespace velmorin
