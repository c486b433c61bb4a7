// The picture at an address and the member's icon: where a picture is drawn, what stands while it
// loads, that a late answer for an earlier address is dropped, and that animation repaints only when
// the frame changes.
#include "app/outside/aim_icon.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/pictures/animation_ticker.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/qr_code_view.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "clientkit/pictures/qr_code.hpp"
#include "clientkit/tests/main_thread_gaps.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>

namespace velmorin {
namespace {

using testing::eventually;
using testing::MainThreadGaps;
using testing::WebAnswer;

TEST(PictureViewsGeometry, FitShowsAllAndFillCoversCentred) {
    const struct {
        QRectF bounds;
        QSizeF image;
        PictureFit fit;
        QRectF expected;
    } cases[] = {
        {{0, 0, 50, 50}, {200, 100}, PictureFit::fit, {0, 12.5, 50, 25}},
        {{0, 0, 50, 50}, {200, 100}, PictureFit::fill, {-25, 0, 100, 50}},
        {{10, 20, 30, 90}, {10, 10}, PictureFit::fit, {10, 50, 30, 30}},
        {{10, 20, 30, 90}, {10, 10}, PictureFit::fill, {-20, 20, 90, 90}},
        {{0, 0, 40, 40}, {0, 0}, PictureFit::fit, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(pictureRect(test.bounds, test.image, test.fit), test.expected) << test.image.width();
    }
}

TEST(PictureViewsGeometry, AnIconAddressFramesTheEmojiInARoundedSquare) {
    QFont font;
    font.setPixelSize(20);
    const QFontMetricsF metrics(EmojiPicture::colourFont(font));
    const QSizeF text(metrics.horizontalAdvance("\U0001F98A"), metrics.height());
    const struct {
        std::optional<std::string> icon;
        bool framed;
    } cases[] = {
        {std::nullopt, false},
        {"", false},
        {"https://[broken", false},
        {"https://pictures.example.org/icon.png", true},
        // Any address frames the icon; whether it may be fetched is the cache's rule.
        {"file:///etc/passwd", true},
    };
    for (const auto& test : cases) {
        const AvatarIconLayout layout = AvatarIconLayout::of(Avatar{"\U0001F98A", test.icon, 48, font});
        SCOPED_TRACE(test.icon.value_or("(none)"));
        EXPECT_EQ(layout.address.has_value(), test.framed);
        EXPECT_EQ(layout.extent, test.framed ? QSizeF(48, 48) : text);
        EXPECT_EQ(layout.emojiBounds.size(), text);
        EXPECT_EQ(layout.emojiBounds.center(),
                  QPointF(layout.extent.width() / 2, layout.extent.height() / 2));
        EXPECT_DOUBLE_EQ(layout.cornerRadius, test.framed ? 48 * 0.2 : 0);
    }
    // An avatar is short text: a 10,000-character one from a server is measured and drawn as its first
    // few characters, not as a bare emoji 10,000 characters wide.
    std::string sentence;
    for (int n = 0; n < 2'000; ++n) {
        sentence += "word ";
    }
    const AvatarIconLayout longest = AvatarIconLayout::of(Avatar{sentence, std::nullopt, 48, font});
    EXPECT_LT(longest.extent.width(), 6 * metrics.horizontalAdvance(u'w'));
}

TEST(QRCodeViewTest, ShowsACodeAReaderReadsAndNothingForTooLongAText) {
    const std::string link = "otpauth://totp/Velmorin:ada?secret=JBSWY3DPEHPK3PXP&issuer=Velmorin";
    QRCodeView view(link, 5);
    ASSERT_TRUE(view.hasCode());
    const int modules = QRCode::modules(link)->side + 2 * QRCode::quietZone;
    EXPECT_EQ(view.sizeHint(), QSize(modules * 5, modules * 5));
    view.resize(view.sizeHint());
    for (const int ratio : {1, 2}) {
        QImage drawn(view.size() * ratio, QImage::Format_RGB32);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::white);
        view.render(&drawn);
        QTemporaryDir folder;
        const QString file = folder.filePath("code.png");
        ASSERT_TRUE(drawn.save(file));
        QProcess reader;
        reader.start("zbarimg", {"--quiet", "--raw", file});
        ASSERT_TRUE(reader.waitForFinished(30'000));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed().toStdString(), link) << ratio;
    }
    view.setText(std::string(4000, 'x'));
    EXPECT_FALSE(view.hasCode());
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

// Views against a loopback HTTPS server, each test with a cache of its own.
class PictureViews : public ::testing::Test {
protected:
    // The test web server listens on 127.0.0.1, which only the member's own server may be.
    PictureViews() { cache.setOwnServer("127.0.0.1"); }

    QImage render(QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    testing::DeferredDeletes deferredDeletes;
    std::unique_ptr<testing::TestWebServer> web = testing::trustedWebServer();
    RemoteImages cache;
};

QLabel* blueSquare(int side) {
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    label->setPalette(palette);
    return label;
}

TEST_F(PictureViews, APictureIsDrawnIntoThePlaceholdersBounds) {
    web->answer("/wide.png", WebAnswer{.body = testing::pngOf(200, 100, Qt::red)});
    for (const PictureFit fit : {PictureFit::fit, PictureFit::fill}) {
        RemoteImage view(web->url("/wide.png"), fit, blueSquare(50), nullptr, cache);
        EXPECT_EQ(view.sizeHint(), QSize(50, 50));
        view.resize(view.sizeHint());
        view.show();
        ASSERT_TRUE(eventually([&] { return view.picture() != nullptr; }));
        const QImage drawn = render(view);
        EXPECT_EQ(drawn.pixelColor(25, 25), QColor(Qt::red));
        // Fit leaves bands of 12.5 above and below with the placeholder hidden; fill covers them.
        EXPECT_EQ(view.placeholder()->isVisible(), fit == PictureFit::fill);
        EXPECT_EQ(drawn.pixelColor(25, 5),
                  fit == PictureFit::fit ? QColor(Qt::transparent) : QColor(Qt::red));
    }
    EXPECT_EQ(web->requests("/wide.png"), 1);
}

TEST_F(PictureViews, NoAddressOrAFailedLoadKeepsThePlaceholder) {
    web->answer("/missing.png", WebAnswer{.status = 404});
    RemoteImage view(std::nullopt, PictureFit::fit, blueSquare(20), nullptr, cache);
    view.resize(20, 20);
    view.show();
    view.setUrl(web->url("/missing.png"));
    ASSERT_TRUE(eventually([&] { return web->requests("/missing.png") == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(view.picture(), nullptr);
    EXPECT_TRUE(view.placeholder()->isVisible());
    EXPECT_EQ(render(view).pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(web->totalRequests(), 1);
}

TEST_F(PictureViews, ANewAddressDropsTheOldPictureAndALateAnswerForIt) {
    web->answer("/first.png", WebAnswer{.body = testing::pngOf(8, 8, Qt::red)});
    web->answer("/second.png", WebAnswer{.body = testing::pngOf(8, 8, Qt::green)});
    web->answer("/third.png", WebAnswer{.body = testing::pngOf(8, 8, Qt::yellow)});
    RemoteImage view(web->url("/first.png"), PictureFit::fit, blueSquare(8), nullptr, cache);
    ASSERT_TRUE(eventually([&] { return view.picture() != nullptr; }));

    // The cached first picture goes the moment the address changes, before anything loads.
    view.setUrl(web->url("/second.png"));
    EXPECT_EQ(view.picture(), nullptr);
    // Second's answer arrives after the view has moved on to third; it must not show.
    std::vector<QColor> shown;
    QObject::connect(&view, &RemoteImage::pictureChanged, [&] {
        shown.push_back(view.picture() ? view.picture()->first().pixelColor(0, 0) : QColor());
    });
    view.setUrl(web->url("/third.png"));
    ASSERT_TRUE(eventually([&] { return cache.cached(web->url("/second.png")) && view.picture(); }));
    QTest::qWait(50);
    EXPECT_EQ(shown, std::vector<QColor>{QColor(Qt::yellow)});

    // Back to a cached address: shown at once, without a fetch.
    view.setUrl(web->url("/first.png"));
    ASSERT_NE(view.picture(), nullptr);
    EXPECT_EQ(view.picture()->first().pixelColor(0, 0), QColor(Qt::red));
    view.setUrl(std::nullopt);
    EXPECT_EQ(view.picture(), nullptr);
    EXPECT_EQ(web->requests("/first.png"), 1);
}

TEST_F(PictureViews, AnAvatarIconShowsTheEmojiUntilThePictureArrivesInARoundedSquare) {
    web->answer("/icon.png", WebAnswer{.body = testing::pngOf(64, 64, Qt::red)});
    // An emoji taller than the square: the picture fitted into its bounds overflows the square, and
    // the rounded clip is what shapes it.
    QFont font;
    font.setPixelSize(64);
    AvatarIcon icon(Avatar{"\U0001F98A", web->url("/icon.png").toString().toStdString(), 48, font}, nullptr,
                    cache);
    EXPECT_EQ(icon.sizeHint(), QSize(48, 48));
    icon.resize(icon.sizeHint());
    icon.show();
    ASSERT_TRUE(eventually([&] { return icon.showsPicture(); }));
    const QImage drawn = render(icon);
    EXPECT_EQ(drawn.pixelColor(24, 24), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(24, 0), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);

    // Without an address: the bare emoji at its own size, nothing fetched.
    icon.setAvatar(Avatar{"\U0001F98A", "", 48, font});
    const QFontMetricsF metrics(EmojiPicture::colourFont(font));
    EXPECT_EQ(icon.sizeHint().height(), static_cast<int>(std::ceil(metrics.height())));
    EXPECT_FALSE(icon.showsPicture());
    EXPECT_EQ(web->totalRequests(), 1);
}

// Counts how often a widget paints.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST_F(PictureViews, AnAnimatedPictureRepaintsWhenItsFrameChangesAndAStillOneNever) {
    web->answer("/spinning.gif", WebAnswer{.body = testing::gifOf({Qt::red, Qt::green, Qt::blue}, 0.1)});
    web->answer("/still.png", WebAnswer{.body = testing::pngOf(16, 16, Qt::red)});
    QFont font;
    font.setPixelSize(12);
    QWidget window;
    auto* animated = new AvatarIcon(Avatar{"a", web->url("/spinning.gif").toString().toStdString(), 16, font},
                                    &window, cache);
    auto* still = new AvatarIcon(Avatar{"s", web->url("/still.png").toString().toStdString(), 16, font},
                                 &window, cache);
    still->move(20, 0);
    window.resize(40, 20);
    window.show();
    ASSERT_TRUE(eventually([&] { return animated->showsPicture() && still->showsPicture(); }));
    QTest::qWait(50);
    PaintCounter animatedPaints;
    PaintCounter stillPaints;
    animated->installEventFilter(&animatedPaints);
    still->installEventFilter(&stillPaints);
    QTest::qWait(1000);
    // Ten frame changes in a second, not one paint per display frame.
    EXPECT_GE(animatedPaints.paints, 5);
    EXPECT_LE(animatedPaints.paints, 15);
    EXPECT_EQ(stillPaints.paints, 0);

    // A view that appears later takes the one decoded picture from the cache at once, so it shows the
    // frame the clock gives, the same as the first.
    RemoteImage later(web->url("/spinning.gif"), PictureFit::fit, blueSquare(16), nullptr, cache);
    EXPECT_EQ(later.picture(), cache.cached(web->url("/spinning.gif")));
    EXPECT_EQ(web->requests("/spinning.gif"), 1);
}

// A buddy-list-like delegate: every row's icon painted through one painter, no widget per row.
class IconDelegate : public QStyledItemDelegate {
public:
    IconDelegate(QWidget& viewport, RemoteImages& cache) : painter_(viewport, cache) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        font_.setPixelSize(20);
        painter_.paint(*painter, QRectF(option.rect.topLeft(), QSizeF(24, 24)),
                       Avatar{"\U0001F642", index.data(Qt::UserRole).toString().toStdString(), 24, font_});
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 24}; }

private:
    mutable AvatarIconPainter painter_;
    mutable QFont font_;
};

TEST_F(PictureViews, AListDelegatePaintsIconsAndFetchesOnlyTheRowsItDraws) {
    QStandardItemModel model;
    for (int row = 0; row < 1000; ++row) {
        const QString path = QStringLiteral("/icons/%1.png").arg(row);
        web->answer(path, WebAnswer{.body = testing::pngOf(24, 24, Qt::red)});
        auto* item = new QStandardItem;
        item->setData(web->url(path).toString(), Qt::UserRole);
        model.appendRow(item);
    }
    QListView list;
    list.setModel(&model);
    list.setUniformItemSizes(true);
    IconDelegate delegate(*list.viewport(), cache);
    list.setItemDelegate(&delegate);
    list.resize(220, 24 * 10);
    list.show();
    // The icons of the visible rows arrive and their rows are drawn again with them.
    // Ten TLS fetches at once are slow under the sanitizers on a busy machine.
    ASSERT_TRUE(eventually([&] { return cache.cached(web->url("/icons/0.png")) != nullptr; }, 60'000));
    // The other visible rows' fetches may still be on their way on a loaded machine.
    EXPECT_TRUE(eventually([&] { return web->totalRequests() >= 9; }, 60'000));
    QTest::qWait(100);
    EXPECT_EQ(list.viewport()->grab().toImage().pixelColor(12, 12), QColor(Qt::red));
    EXPECT_LE(web->totalRequests(), 12);
    EXPECT_EQ(web->requests("/icons/999.png"), 0);
}

// A GIF whose header claims a 5600 × 5600 screen around one pixel: what a hostile outside server can
// deliver as a buddy's icon in a few dozen bytes.
QByteArray hugeScreenGif() {
    QByteArray gif("GIF89a");
    const char screen[] = {'\xE0', '\x15', '\xE0', '\x15', '\x80', '\x00', '\x00'};
    gif.append(screen, sizeof screen);
    gif.append(QByteArray::fromHex("000000ffffff"));
    gif.append(QByteArray::fromHex("2c0000000001000100000202440100"));
    gif.append('\x3B');
    return gif;
}

// Outside buddies' icon files: drawn once decoded off the main thread; twenty that claim huge screens and
// one that is no picture at all stay placeholders, and the window answers throughout.
TEST(AIMIconPicturesTest, IconsDecodeOffTheMainThreadAndHugeOrForeignFilesStayPlaceholders) {
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* good = new AIMIcon(write("good", testing::pngOf(48, 48, Qt::red)), std::nullopt, 24);
    auto* foreign = new AIMIcon(write("foreign", "<html>not an icon</html>"), std::nullopt, 24);
    layout->addWidget(good);
    layout->addWidget(foreign);
    std::vector<AIMIcon*> huge;
    for (int i = 0; i < 20; ++i) {
        huge.push_back(new AIMIcon(write(QString("huge%1").arg(i), hugeScreenGif()), std::nullopt, 24));
        layout->addWidget(huge.back());
    }

    MainThreadGaps gaps;
    window.show();
    ASSERT_TRUE(eventually([&] { return good->showsPicture(); }));
    QTest::qWait(300);
    gaps.stop();
    QImage drawn(good->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    good->render(&drawn);
    EXPECT_EQ(drawn.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_FALSE(foreign->showsPicture());
    for (AIMIcon* icon : huge) {
        EXPECT_FALSE(icon->showsPicture());
    }
    EXPECT_LT(gaps.longest(), 250) << "the window went " << gaps.longest() << " ms without answering";
}

} // namespace
} // namespace velmorin
