// The style's edges and keyboard ring on a form of every kind of control that takes input, in each
// look whose edges went missing once: light, dark, and High Contrast light and dark, where the fields
// share the window's colour. Every edge stands out from the window at 3:1, and the keys on each control
// change its ring by 3:1, a default button's too. And a link reads as one in every colorway. The
// windows' own reading is the look-switch check's.
#include "app/appearance/app_style.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/theme.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/edges_and_focus.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/colour/rich_text_ink.hpp"
#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "bench/catalogue_growth.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace velmorin {
namespace {

// A look by its name: its colorway, drawn light or dark.
using Worn = std::pair<const char*, Look>;

// A test in a look of its own, which puts the application's look back after it.
class WearingLooks : public ::testing::TestWithParam<Worn> {
protected:
    void TearDown() override {
        QApplication::setPalette(QApplication::style()->standardPalette());
        LookSource::shared().setLook(before_);
    }

    // The look as the application wears it: its palette, light or dark, and the look published.
    static void wear(const Look& look) {
        AppearanceSync::wear(AppearanceSync::palette(look.isDark, QApplication::style()->standardPalette()));
        LookSource::shared().setLook(look);
    }

    Look before_ = LookSource::shared().look();
};

class EdgesAndFocus : public WearingLooks {};

TEST_P(EdgesAndFocus, EveryControlsEdgeAndRingStandOut) {
    const auto& [name, look] = GetParam();
    wear(look);
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addRow(QStringLiteral("Name"), new QLineEdit(QStringLiteral("Ada")));
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(QStringLiteral("Server"));
    layout->addRow(QStringLiteral("Server"), empty);
    auto* picker = new QComboBox;
    picker->addItems({QStringLiteral("Available"), QStringLiteral("Away")});
    layout->addRow(QStringLiteral("Status"), picker);
    auto* typed = new QComboBox;
    typed->setEditable(true);
    typed->addItem(QStringLiteral("localhost"));
    layout->addRow(QStringLiteral("Host"), typed);
    layout->addRow(QStringLiteral("Port"), new QSpinBox);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Grace"), QStringLiteral("Hedy")});
    list->setFixedHeight(60);
    layout->addRow(QStringLiteral("Buddies"), list);
    auto* note = new QTextEdit;
    note->setFixedHeight(50);
    layout->addRow(QStringLiteral("Note"), note);
    layout->addRow(new QCheckBox(QStringLiteral("Save password")));
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("Available"));
    tool->setAutoRaise(true);
    layout->addRow(tool);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setDefault(true);
    layout->addRow(new QPushButton(QStringLiteral("Cancel")), save);
    ColorwayFrame window(form);
    window.resize(360, 420);
    KeyboardFocus::activate(window);
    ASSERT_TRUE(testing::eventually([&] { return window.isActiveWindow(); }));
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QStringList problems;
    for (const int scale : {1, 2}) {
        problems << testing::edgesApart(QString::fromLatin1(name), window, testing::drawn(window, scale),
                                        scale);
    }
    EXPECT_GE(testing::tabStops(window).size(), 11U) << "every control is a Tab stop";
    problems << testing::focusUnseen(QString::fromLatin1(name), window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Secondary text is one role of the look's palette, set once where the look is made: it reads at 4.5:1
// on the window and on the fields and lists in every group, and so does every secondary label and
// prompt as drawn, beside a disabled button whose words read at 3:1 on the face painted.
TEST_P(EdgesAndFocus, SecondaryTextAndDisabledWordsReadOnTheWindowAndTheFields) {
    const auto& [name, look] = GetParam();
    wear(look);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* caption = new QLabel(QStringLiteral("Shown to your buddies only"));
    TextStyles::give(*caption, TextRole::caption);
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Screen name or #"));
    layout->addWidget(field);
    auto* list = new QListWidget;
    list->setFixedHeight(40);
    auto* item = new QListWidgetItem(QStringLiteral("nobody yet"), list);
    PaletteRules::mark(*item, PaletteRules::Ink::secondary);
    layout->addWidget(list);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setEnabled(false);
    layout->addWidget(save);
    ColorwayFrame window(form);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QPalette& palette = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor secondary = palette.color(group, QPalette::PlaceholderText);
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base}) {
            EXPECT_GE(testing::contrast(secondary, palette.color(group, ground)), 4.5)
                << name << " group " << group << " on role " << ground << ": "
                << secondary.name().toStdString();
        }
    }
    EXPECT_EQ(list->item(0)->foreground().color(),
              PaletteRules::color(PaletteRules::Ink::secondary, list->palette()));
    QStringList problems;
    for (const int scale : {1, 2}) {
        const QImage picture = testing::drawn(window, scale);
        for (const testing::Measured& place : testing::measuredPlaces(window)) {
            if (const auto faint = testing::shortfall(picture, place, scale)) {
                problems << QStringLiteral("%1 at %2x: %3 on %4, %5:1")
                                .arg(place.what)
                                .arg(scale)
                                .arg(faint->ink.name(), faint->ground.name())
                                .arg(faint->ratio, 0, 'f', 2);
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << name << '\n' << problems.join('\n').toStdString();
}

// A control that can't be used looks so whatever role its window gave its words: a destructive button,
// a link, a default and a chosen button read, disabled, as a plain disabled button does (the look's
// disabled words, at 3:1 and more on what they stand on), and never as they read while usable.
TEST_P(EdgesAndFocus, EveryRoleOfAControlHasTheLooksDisabledForm) {
    const auto& [name, look] = GetParam();
    wear(look);
    const auto link = [](const QString& text) {
        auto* button = new QPushButton(text);
        button->setFlat(true);
        PaletteRules::linkText(*button);
        return button;
    };
    const auto chosen = [](const QString& text) {
        auto* button = new QPushButton(text);
        button->setCheckable(true);
        button->setChecked(true);
        return button;
    };
    const auto preferred = [](const QString& text) {
        auto* button = new QPushButton(text);
        button->setDefault(true);
        return button;
    };
    const std::vector<std::pair<const char*, std::function<QPushButton*(const QString&)>>> roles{
        {"plain", [](const QString& text) { return new QPushButton(text); }},
        {"destructive", [](const QString& text) { return SheetLook::destructiveButton(text, "delete"); }},
        {"link", link},
        {"default", preferred},
        {"chosen", chosen}};
    auto* form = new QWidget;
    auto* layout = new QGridLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    std::vector<std::pair<QPushButton*, QPushButton*>> shown;
    for (const auto& [role, make] : roles) {
        QPushButton* usable = make(QStringLiteral("Delete Account"));
        QPushButton* unusable = make(QStringLiteral("Delete Account"));
        unusable->setEnabled(false);
        const int row = static_cast<int>(shown.size());
        layout->addWidget(usable, row, 0);
        layout->addWidget(unusable, row, 1);
        shown.emplace_back(usable, unusable);
    }
    ColorwayFrame window(form);
    window.resize(window.sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto words = [&](const QPushButton& button) { return button.rect().adjusted(6, 4, -6, -4); };
    for (const int scale : {1, 2}) {
        const QImage picture = testing::drawn(window, scale);
        const auto read = [&](const QPushButton& button) {
            const QRect box(button.mapTo(&window, words(button).topLeft()) * scale,
                            words(button).size() * scale);
            return testing::readBox(picture, box);
        };
        const QPushButton& plain = *shown.front().second;
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const auto& [usable, unusable] = shown[index];
            const std::string what =
                std::string(name) + ", " + roles[index].first + " at " + std::to_string(scale) + "x";
            const testing::Reading on = read(*usable);
            const testing::Reading off = read(*unusable);
            EXPECT_GE(off.ratio, 3.0)
                << what << ": " << off.ink.name().toStdString() << " on " << off.ground.name().toStdString();
            // The look's disabled words, on a face or, for a flat one, on the window.
            const QPalette::ColorRole words =
                unusable->isFlat() ? QPalette::WindowText : QPalette::ButtonText;
            EXPECT_EQ(unusable->palette().color(QPalette::Disabled, QPalette::ButtonText),
                      plain.palette().color(QPalette::Disabled, words))
                << what;
            EXPECT_GT(on.ratio, off.ratio * 1.15)
                << what << ": " << on.ratio << ":1 usable, " << off.ratio << ":1 not";
        }
    }
}

// An open context menu's outline stands out at 3:1 from the menu's own ground and from the window it
// lies over, at 1× and 2×, as drawn (its picture is kept to be looked at).
TEST_P(EdgesAndFocus, AnOpenMenusOutlineStandsOutFromItAndFromTheWindowUnder) {
    const auto& [name, look] = GetParam();
    wear(look);
    auto* form = new QWidget;
    ColorwayFrame window(form);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CommandMenu menu(form);
    menu.addAction(QStringLiteral("Send Message"));
    menu.addAction(QStringLiteral("Get Info"));
    menu.addSeparator();
    CommandMenu::markDestructive(*menu.addAction(QStringLiteral("Remove Buddy")));
    menu.popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QColor under = window.palette().color(QPalette::Window);
    QDir().mkpath(testing::screenshotFolder());
    for (const int scale : {1, 2}) {
        const QImage picture = testing::drawn(menu, scale);
        picture.save(testing::screenshotFolder() +
                     QStringLiteral("/menu-%1-%2x.png").arg(QString::fromLatin1(name)).arg(scale));
        const int middle = picture.height() / 2;
        const QColor outline = picture.pixelColor(0, middle);
        const QColor inside = picture.pixelColor(picture.width() / 2, 2 * scale);
        EXPECT_GE(testing::contrast(outline, inside), 3.0)
            << name << " at " << scale << "x: " << outline.name().toStdString() << " on "
            << inside.name().toStdString();
        EXPECT_GE(testing::contrast(outline, under), 3.0)
            << name << " at " << scale << "x: " << outline.name().toStdString() << " over "
            << under.name().toStdString();
        // A right-click opens it over the chosen row, a menu bar's over the coloured header: its edge or
        // its ground stands out there too.
        const Theme theme = Theme::current();
        for (const QColor& over :
             {window.palette().color(QPalette::Highlight), theme.headerTop(), theme.headerBottom()}) {
            EXPECT_GE(std::max(testing::contrast(outline, over), testing::contrast(inside, over)), 3.0)
                << name << " at " << scale << "x: " << outline.name().toStdString() << " and "
                << inside.name().toStdString() << " over " << over.name().toStdString();
        }
    }
}

// A text view drawn to its own edge (no frame, no margin round its document) is ringed by the widget
// that draws its outline and hands it the keys, clear of its letters; one ringed itself is read as
// covering them.
TEST_F(EdgesAndFocus, TheRingOfATextDrawnToItsEdgeGoesRoundItsHolder) {
    const auto frameless = [](const QString& name) {
        auto* text = new QTextEdit(QStringLiteral("Wg jump"));
        text->setObjectName(name);
        text->setFrameShape(QFrame::NoFrame);
        text->document()->setDocumentMargin(0);
        text->setFixedHeight(24);
        return text;
    };
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* holder = new QWidget;
    auto* inside = new QVBoxLayout(holder);
    inside->setContentsMargins(6, 4, 6, 4);
    QTextEdit* held = frameless(QStringLiteral("held"));
    inside->addWidget(held);
    holder->setFocusProxy(held);
    layout->addWidget(holder);
    layout->addWidget(frameless(QStringLiteral("bare")));
    ColorwayFrame window(form);
    window.resize(240, 120);
    KeyboardFocus::activate(window);
    ASSERT_TRUE(testing::eventually([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(&AppStyle::ringedOn(*held), holder);
    const QString problems = testing::focusUnseen(QStringLiteral("light"), window).join('\n');
    EXPECT_TRUE(problems.contains(QStringLiteral("\"bare\" covers its text"))) << problems.toStdString();
    EXPECT_FALSE(problems.contains(QStringLiteral("\"held\""))) << problems.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Looks, EdgesAndFocus,
    ::testing::Values(Worn{"light", Look{.colorway = Colorway::velmorin()}},
                      Worn{"dark", Look{.colorway = Colorway::velmorin(), .isDark = true}},
                      Worn{"contrastLight", Look{.colorway = Colorway::highContrast()}},
                      Worn{"contrastDark", Look{.colorway = Colorway::highContrast(), .isDark = true}}),
    [](const ::testing::TestParamInfo<Worn>& info) { return std::string(info.param.first); });

// A link reads as a link in every look: every built-in colorway, light and dark. Its ink reads at 4.5:1,
// has a hue apart from the words beside it (High Contrast's tint is the words' own black, and a grey in
// dark), a line runs under it whatever order its font and its link look were given in, and the keys
// show on it; so after a switch of look too.
// Every built-in colorway, light and dark.
std::vector<Worn> everyColorway() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> named;
        for (const Colorway& colorway : Colorway::builtIn()) {
            named.push_back(colorway.id + "Light");
            named.push_back(colorway.id + "Dark");
        }
        return named;
    }();
    std::vector<Worn> worn;
    for (std::size_t index = 0; index < names.size(); ++index) {
        worn.emplace_back(names[index].c_str(),
                          Look{.colorway = Colorway::builtIn()[index / 2], .isDark = index % 2 == 1});
    }
    return worn;
}

class LinkLook : public WearingLooks {
protected:
    static QPushButton* link(const QString& text) {
        auto* button = new QPushButton(text);
        button->setFlat(true);
        button->setAutoDefault(false);
        return button;
    }
};

TEST_P(LinkLook, ALinkStandsApartFromTheWordsBesideItAndShowsTheKeys) {
    wear(GetParam().second);
    QCoreApplication::processEvents();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(new QLabel(QStringLiteral("Scan the code with your password app")));
    // The link look first and the text style after, as a sheet that measures the link does; the other
    // way round; and a font set by hand after both.
    QPushButton* styledAfter = link(QStringLiteral("Open in Password App"));
    PaletteRules::linkText(*styledAfter);
    TextStyles::give(*styledAfter, TextRole::body);
    column->addWidget(styledAfter, 0, Qt::AlignLeft);
    QPushButton* styledBefore = link(QStringLiteral("Get a screen name there"));
    TextStyles::give(*styledBefore, TextRole::caption);
    PaletteRules::linkText(*styledBefore);
    column->addWidget(styledBefore, 0, Qt::AlignLeft);
    QPushButton* byHand = link(QStringLiteral("View Member"));
    PaletteRules::linkText(*byHand);
    QFont bold = byHand->font();
    bold.setBold(true);
    byHand->setFont(bold);
    column->addWidget(byHand, 0, Qt::AlignLeft);
    auto* inText = new QLabel(QStringLiteral("<a href=\"#\">Read the house rules</a>"));
    PlainByDefault::allowRichText(*inText);
    RichTextInk::follow(*inText);
    column->addWidget(inText, 0, Qt::AlignLeft);
    ColorwayFrame window(form);
    window.resize(window.sizeHint());
    KeyboardFocus::activate(window);
    ASSERT_TRUE(testing::eventually([&] { return window.isActiveWindow(); }));

    const auto problems = [&window](const QString& what) {
        // Read without the keys on any: the ring is read on its own below.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QStringList found;
        for (const int scale : {1, 2}) {
            testing::drawn(window, scale);
            found << testing::linksLikeWords(what, window, testing::drawn(window, scale), scale);
        }
        return found;
    };
    const QString name = QString::fromLatin1(GetParam().first);
    QStringList found = problems(name);
    // Into another look and back, live: every font is given again.
    wear(Look{.colorway = Colorway::highContrast(), .isDark = !GetParam().second.isDark});
    wear(GetParam().second);
    QCoreApplication::processEvents();
    found << problems(name + QStringLiteral(" after a switch"));
    found << testing::focusUnseen(name, window);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    EXPECT_TRUE(byHand->font().bold());
}

INSTANTIATE_TEST_SUITE_P(EveryColorway, LinkLook, ::testing::ValuesIn(everyColorway()),
                         [](const ::testing::TestParamInfo<Worn>& info) {
                             return std::string(info.param.first);
                         });

// Fusion files what it draws under the palette's cache key, and the pixmap cache keeps every key it
// was given: palettes made afresh with the same colours (one a paint, one a banner) must be drawn as
// one, or each paint adds a key for good. A palette of other colours, or drawn in another group, keeps
// its own.
TEST(SettledPalettes, PalettesAlikeAreDrawnAsOneAndOthersKeepTheirColours) {
    const auto tinted = [](const QColor& window) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, window);
        return palette;
    };
    const QPalette one = tinted(Qt::red);
    const QPalette alike = tinted(Qt::red);
    ASSERT_NE(one.cacheKey(), alike.cacheKey());
    EXPECT_EQ(AppStyle::settled(one).cacheKey(), AppStyle::settled(alike).cacheKey());
    EXPECT_EQ(AppStyle::settled(alike), one);
    // A disabled control's palette draws in its own group, whichever was kept first.
    QPalette disabled = tinted(Qt::red);
    disabled.setCurrentColorGroup(QPalette::Disabled);
    EXPECT_EQ(AppStyle::settled(disabled).currentColorGroup(), QPalette::Disabled);
    EXPECT_EQ(AppStyle::settled(disabled).cacheKey(), AppStyle::settled(one).cacheKey());
    const QPalette other = tinted(Qt::blue);
    EXPECT_EQ(AppStyle::settled(other), other);
    EXPECT_NE(AppStyle::settled(other).cacheKey(), AppStyle::settled(one).cacheKey());
}

// Whatever kind of option a paint hands the style (a slider's, a raised tool button's, a list row's) with
// a palette made afresh each time, Fusion is drawn with the one kept for its colours: a flood of such
// paints leaves the pixmap cache's keys, and the heap, where they were.
TEST(SettledPalettes, EveryKindOfOptionPaintedAfreshAddsNoPixmapCacheKeys) {
    const std::unique_ptr<QStyle> style(AppStyle::create());
    QImage canvas(120, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const auto fresh = [] {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
        return palette;
    };
    const std::pair<const char*, std::function<void()>> paints[] = {
        {"slider",
         [&] {
             QStyleOptionSlider option;
             option.rect = QRect(0, 0, 100, 20);
             option.maximum = 10;
             option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
             option.state = QStyle::State_Enabled;
             option.palette = fresh();
             style->drawComplexControl(QStyle::CC_Slider, &option, &painter);
         }},
        {"raised tool button",
         [&] {
             QStyleOptionToolButton option;
             option.rect = QRect(0, 0, 40, 24);
             option.subControls = QStyle::SC_ToolButton;
             option.state = QStyle::State_Enabled | QStyle::State_Raised;
             option.text = QStringLiteral("Send");
             option.palette = fresh();
             style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
         }},
        {"list row",
         [&] {
             QStyleOptionViewItem option;
             option.rect = QRect(0, 0, 100, 20);
             option.state = QStyle::State_Enabled | QStyle::State_Selected;
             option.features = QStyleOptionViewItem::HasCheckIndicator;
             option.checkState = Qt::Checked;
             option.palette = fresh();
             style->drawControl(QStyle::CE_ItemViewItem, &option, &painter);
         }},
    };
    for (const auto& [kind, paint] : paints) {
        SCOPED_TRACE(kind);
        for (int n = 0; n < 200; ++n) {
            paint();
        }
        constexpr int flood = 4'000;
        const int64_t before = bench::liveHeapBytes();
        for (int n = 0; n < flood; ++n) {
            paint();
        }
        EXPECT_LT(static_cast<double>(bench::liveHeapBytes() - before) / flood, 16.0);
    }
}

} // namespace
} // namespace velmorin
