// Emoji drawn where a text face also has them come out in the desktop's colour face: DejaVu Sans carries
// a black 😎 and would otherwise win the fallback. And the sign-on form's avatar row fits its window.
#include "app/shell/sign_on_form.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/emoji_picture.hpp"
#include "app/widgets/text_styles.hpp"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;

const QString cool = QString::fromUtf8("\U0001F60E");

// Pixels drawn in a clear colour; a black outline has none.
int saturatedPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.alpha() > 128 && pixel.hsvSaturation() > 100 && pixel.value() > 100 ? 1 : 0;
        }
    }
    return count;
}

int saturatedPixels(QWidget& widget) {
    widget.ensurePolished();
    widget.adjustSize();
    return saturatedPixels(widget.grab().toImage());
}

TEST(EmojiLook, LargeEmojiAreDrawnInColour) {
    QFont text = QApplication::font();
    text.setPixelSize(64);
    EXPECT_GT(saturatedPixels(EmojiPicture::of(cool, text, QSizeF(80, 80), 1, Qt::black).toImage()), 400)
        << "the kept emoji picture";
    EXPECT_GT(saturatedPixels(EmojiPicture::of(cool, text, QSizeF(80, 80), 2, Qt::black).toImage()), 1600) << "at 2x";

    QLabel avatar(cool);
    avatar.setFont(TextStyles::font(TextRole::avatar));
    EXPECT_GT(saturatedPixels(avatar), 400) << "the sign-on form's avatar";

    QLabel plain(QStringLiteral("Ada"));
    plain.setFont(EmojiPicture::colourFont(TextStyles::font(TextRole::body)));
    EXPECT_EQ(saturatedPixels(plain), 0) << "letters still come from the text face";
}

// An emoji button of a grid (the avatar picker's, the props sheet's) stands on its tile in colour, however
// small its face: a text face's black outline would take the button's ink, light on a light tile in dark.
TEST(EmojiLook, AnEmojiButtonOnItsTileIsDrawnInColour) {
    QPushButton cell(cool);
    cell.setFlat(true);
    cell.setFixedSize(30, 30);
    QFont font = cell.font();
    font.setPixelSize(22);
    cell.setFont(font);
    EmojiPicture::tiled(cell);
    EXPECT_GT(saturatedPixels(cell), 40);
}

class SignOnLook : public testing::SessionFixture {};

TEST_F(SignOnLook, TheAvatarRowFitsTheWindowInColour) {
    auto client = makeClient();
    SignOnForm form(*client, *defaults, SignOnForm::Mode::signOn);
    form.resize(280, 520);
    form.show();
    auto* picker = child<QWidget>(form, "avatarPicker");
    EXPECT_LE(picker->sizeHint().width(), 280);
    auto* first = child<QToolButton>(form, "avatar0");
    EXPECT_EQ(first->text(), cool);
    // The chosen avatar's button has a gold fill; a black emoji on it would leave only the fill.
    auto* second = child<QToolButton>(form, "avatar6");
    EXPECT_GT(saturatedPixels(second->grab().toImage()), 10) << "the cat, which DejaVu Sans also draws in black";
}

} // namespace
} // namespace velmorin
