// How the contrast checks read a text's ink from its pixels: a row of a list drawn at 1× and 2× in an
// ink of known contrast reads at that ink, not at the lighter shade its smoothed edges take, and not at
// a stronger symbol that stands beside it; and a small coloured tag reads as drawn, pixel by pixel.
#include "app/admin/member_detail.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/theme.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/widgets/sizes/text_styles.hpp"

namespace velmorin {
namespace {

// A buddy's row as the list draws it: a status dot, a name in body text and a second line in small
// text, all on the list's ground.
QImage row(const QColor& ink, const QColor& ground, const QColor& dot, int scale) {
    QImage picture(QSize(280, 36) * scale, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(12, 18), 4, 4);
    painter.setPen(ink);
    painter.setFont(TextStyles::font(TextRole::body));
    painter.drawText(QRect(48, 0, 220, 20), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("BeigeBox"));
    painter.setFont(TextStyles::font(TextRole::caption2));
    painter.drawText(QRect(48, 19, 220, 15), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Waiting for them to accept"));
    return picture;
}

TEST(ContrastReading, AThinTextReadsAtTheInkItIsDrawnInAtEveryScale) {
    const QColor white(0xff, 0xff, 0xff);
    const QColor darkBase(0x1e, 0x1e, 0x1e);
    struct Case {
        const char* what;
        QColor ink;
        QColor ground;
    };
    const std::vector<Case> cases{
        // A faded buddy's name in light, at 4.74:1, whose 1× edges alone read near 4.48:1.
        {"faded name in light", QColor(0x73, 0x73, 0x73), white},
        {"just above the line", QColor(0x76, 0x76, 0x76), white},
        {"just below the line", QColor(0x78, 0x78, 0x78), white},
        {"too faint", QColor(0x7a, 0x7a, 0x7a), white},
        {"a coloured ink", QColor(0x1d, 0x4f, 0x91), white},
        {"faded name in dark", QColor(0x8c, 0x8c, 0x8c), darkBase},
        {"too faint in dark", QColor(0x70, 0x70, 0x70), darkBase},
    };
    for (const Case& one : cases) {
        const double given = testing::contrast(one.ink, one.ground);
        for (const int scale : {1, 2}) {
            const testing::Reading reading = testing::readBox(row(one.ink, one.ground, one.ink, scale),
                                                              QRect(QPoint(0, 0), QSize(280, 36) * scale));
            EXPECT_EQ(reading.ground, one.ground) << one.what << " at " << scale << "×";
            EXPECT_NEAR(reading.ratio, given, 0.08)
                << one.what << " at " << scale << "×: " << qPrintable(reading.ink.name()) << " read for "
                << qPrintable(one.ink.name());
            EXPECT_EQ(reading.ratio >= 4.5, given >= 4.5) << one.what << " at " << scale << "×";
        }
    }
}

// A strong symbol in the box of a pale text (a row's black dot beside a grey name) is not the text's ink.
TEST(ContrastReading, APaleTextBesideAStrongSymbolReadsAsThePaleText) {
    const QColor pale(0x99, 0x99, 0x99);
    for (const int scale : {1, 2}) {
        const testing::Reading reading = testing::readBox(row(pale, Qt::white, Qt::black, scale),
                                                          QRect(QPoint(0, 0), QSize(280, 36) * scale));
        EXPECT_NEAR(reading.ratio, testing::contrast(pale, Qt::white), 0.08)
            << scale << "×: " << qPrintable(reading.ink.name());
    }
}

// A pale line in a small face, alone in its box as a band of a row reads it, faded as the lists fade
// their secondary lines: it reads at 4.5:1 as drawn, at 1× too, where its strokes cover no pixel whole.
TEST(ContrastReading, ASmallPaleLineFadedForItsFaceReadsAsDrawn) {
    const QFont small = TextStyles::font(TextRole::caption2);
    const QColor darkBase(0x1e, 0x1e, 0x21);
    for (const auto& [ink, ground] :
         {std::pair{QColor(Qt::black), QColor(Qt::white)}, std::pair{QColor(0xee, 0xee, 0xf0), darkBase}}) {
        const QColor faded = ColorMath::faded(ink, ground, 0.55, Theme::drawnContrastFor(small));
        for (const int scale : {1, 2}) {
            QImage picture(QSize(220, 15) * scale, QImage::Format_ARGB32);
            picture.setDevicePixelRatio(scale);
            picture.fill(ground);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(faded);
            painter.setFont(small);
            painter.drawText(QRect(0, 0, 220, 15), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("mom needs the phone line"));
            painter.end();
            const testing::Reading reading = testing::readBox(picture, picture.rect());
            EXPECT_GE(reading.ratio, 4.5)
                << qPrintable(ground.name()) << " at " << scale << "×: " << qPrintable(reading.ink.name());
        }
    }
}

// The colour a tenth of a box's ink pixels reach, each counted as it is drawn: what a thin small face
// at 1× shows of its ink, where hardly a pixel is covered whole.
double asDrawn(const QImage& picture, const QRect& box) {
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            ++counts[picture.pixel(x, y) | 0xff000000U];
        }
    }
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                            return a.second < b.second;
                        })->first);
    std::vector<double> inks;
    for (const auto& [rgb, count] : counts) {
        if (const double ratio = ColorMath::contrast(QColor(rgb), ground); ratio >= 1.5) {
            inks.insert(inks.end(), static_cast<std::size_t>(count), ratio);
        }
    }
    std::sort(inks.rbegin(), inks.rend());
    return inks.empty() ? 1 : inks[inks.size() / 10];
}

// A member's coloured tags in the operators' detail ("Online", "Operator", "Banned", "Suspended"), in
// their small face, read at 4.5:1 as drawn in light and dark, at 1× and 2×, pixels counted as they are.
TEST(ContrastReading, AMembersSmallColouredTagsReadAsDrawn) {
    const AdminMember member{
        .status = Status::online, .isOperator = true, .banned = true, .suspendedUntil = 1};
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(AppearanceSync::palette(dark, QApplication::style()->standardPalette()));
        const std::unique_ptr<QWidget> badges(memberBadges(member, 0.95));
        badges->adjustSize();
        const QList<QLabel*> tags = badges->findChildren<QLabel*>(QStringLiteral("badge"));
        ASSERT_EQ(tags.size(), 4);
        ASSERT_LT(QFontInfo(tags.front()->font()).pixelSize(), 12);
        for (const int scale : {1, 2}) {
            const QImage picture = testing::drawn(*badges, scale).convertToFormat(QImage::Format_ARGB32);
            for (const QLabel* tag : tags) {
                const QRect box(tag->geometry().topLeft() * scale, tag->size() * scale);
                EXPECT_GE(asDrawn(picture, box), 4.5)
                    << (dark ? "dark " : "light ") << scale << "×: " << tag->text().toStdString();
            }
        }
    }
    QApplication::setPalette(before);
}

// A band of a list's cell between its lines holds nothing to read; any other box with nothing apart
// from its ground is a text that can't be seen.
TEST(ContrastReading, OnlyABandOfACellMayHoldNoText) {
    QImage picture(QSize(40, 12), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const testing::Measured label{"a label", nullptr, picture.rect(), 4.5};
    testing::Measured band = label;
    band.band = true;
    EXPECT_FALSE(testing::shortfall(picture, band, 1).has_value());
    ASSERT_TRUE(testing::shortfall(picture, label, 1).has_value());
    EXPECT_LT(testing::shortfall(picture, label, 1)->ratio, 1.5);
}

} // namespace
} // namespace velmorin
