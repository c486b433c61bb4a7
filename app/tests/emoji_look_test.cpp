// Emoji drawn where a text face also has them come out in the desktop's colour face: DejaVu Sans carries
// a black 😎 and would otherwise win the fallback. An emoji shown by itself (a field, a label, an avatar)
// stands where a black one reads, dark look or light. And the sign-on form's avatar row fits its window.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/theme.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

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
    EXPECT_GT(saturatedPixels(EmojiPicture::of(cool, text, QSizeF(80, 80), 2, Qt::black).toImage()), 1600)
        << "at 2x";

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

// The commonest colour of a widget as drawn in its window: what its emoji stands on.
QColor groundOf(QWidget& widget) {
    const QImage image =
        widget.window()->grab(widget.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > counts.value(most)) {
            most = count.key();
        }
    }
    return QColor::fromRgb(most);
}

// A black emoji (a top hat) shown by itself in a field, a label or an avatar: in a dark look what it
// stands on reads against near-black as a symbol; a light look keeps the part's own ground. Switched
// live, as a desktop that turns dark at sunset does.
TEST(EmojiLook, ABlackEmojiShownByItselfStandsWhereItReads) {
    const QString hat = QString::fromUtf8("🎩");
    const QColor darkestInk(0x30, 0x30, 0x30);
    struct Shown {
        const char* what;
        std::function<QWidget*(QWidget&)> make;
    };
    const std::vector<Shown> shown{
        {"a prop's field",
         [&](QWidget& window) {
             auto* field = new QLineEdit(hat, &window);
             EmojiPicture::field(*field);
             return field;
         }},
        {"a label",
         [&](QWidget& window) {
             auto* label = new QLabel(hat, &window);
             EmojiPicture::onGround(*label);
             return label;
         }},
        {"an avatar",
         [&](QWidget& window) {
             QFont font = window.font();
             font.setPixelSize(30);
             return new AvatarIcon(Avatar{.emoji = hat.toStdString(), .size = 40, .font = font}, &window);
         }},
    };
    const QPalette light = QApplication::style()->standardPalette();
    const Look before = LookSource::shared().look();
    for (const Shown& each : shown) {
        QApplication::setPalette(AppearanceSync::palette(false, light));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* part = each.make(window);
        layout->addWidget(part);
        window.show();
        const QColor lightGround = groundOf(*part);
        EXPECT_EQ(lightGround, qobject_cast<QLineEdit*>(part) != nullptr
                                   ? part->palette().color(QPalette::Base)
                                   : window.palette().color(QPalette::Window))
            << each.what << ": a light look keeps its own ground";
        QApplication::setPalette(AppearanceSync::palette(true, light));
        Look dark = before;
        dark.isDark = true;
        LookSource::shared().setLook(dark);
        QCoreApplication::processEvents();
        const QColor darkGround = groundOf(*part);
        EXPECT_GE(ColorMath::contrast(darkestInk, darkGround), Theme::symbolContrast)
            << each.what << " in dark stands on " << darkGround.name().toStdString();
        LookSource::shared().setLook(before);
    }
    QApplication::setPalette(light);
}

// Dark emoji among a button's words (the status presets' 📞 and 🎧) in a dark look stand on their tile,
// where the darkest ink an emoji face draws in reads as a symbol, not on the button's dark face.
TEST(EmojiLook, DarkEmojiAmongAButtonsWordsStandWhereTheyRead) {
    const QPalette light = QApplication::style()->standardPalette();
    QApplication::setPalette(AppearanceSync::palette(true, light));
    for (const char* emoji : {"\U0001F4DE", "\U0001F3A7"}) {
        QPushButton button(QString::fromUtf8(emoji) + QStringLiteral(" On the phone"));
        button.ensurePolished();
        button.resize(button.sizeHint());
        const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor face = button.palette().color(QPalette::Button);
        // The emoji's square, at the start of the centred words.
        const QFontMetrics metrics = button.fontMetrics();
        const QRect square((button.width() - metrics.horizontalAdvance(button.text())) / 2,
                           (button.height() - metrics.height()) / 2,
                           metrics.horizontalAdvance(QString::fromUtf8(emoji)), metrics.height());
        QHash<QRgb, int> counts;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                ++counts[drawn.pixel(x, y)];
            }
        }
        QRgb commonest = 0;
        for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
            commonest = count.value() > counts.value(commonest) ? count.key() : commonest;
        }
        const QColor ground = QColor::fromRgb(commonest);
        ASSERT_NE(ground, face) << emoji << " stands on the button's face";
        EXPECT_GE(ColorMath::contrast(QColor(0x30, 0x30, 0x30), ground), Theme::symbolContrast)
            << emoji << " stands on " << ground.name().toStdString();
    }
    QApplication::setPalette(light);
}

class SignOnLook : public testing::SessionFixture {};

TEST_F(SignOnLook, TheAvatarRowFitsTheWindowInColour) {
    auto client = makeClient();
    SignOnForm form(SessionModels::signOnForm(*client), *defaults, SignOnForm::Mode::signOn);
    form.resize(280, 520);
    form.show();
    auto* picker = child<QWidget>(form, "avatarPicker");
    EXPECT_LE(picker->sizeHint().width(), 280);
    auto* first = child<QToolButton>(form, "avatar0");
    EXPECT_EQ(first->text(), cool);
    // The chosen avatar's button has a gold fill; a black emoji on it would leave only the fill.
    auto* second = child<QToolButton>(form, "avatar6");
    EXPECT_GT(saturatedPixels(second->grab().toImage()), 10)
        << "the cat, which DejaVu Sans also draws in black";
}

} // namespace
} // namespace velmorin
