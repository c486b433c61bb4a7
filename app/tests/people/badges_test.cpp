// The flow of chips, the newcomer and classic-client badges, the own-account mark and the country
// picker.
#include "app/tests/people/people_test_support.hpp"
#include "app/widgets/controls/classic_badge.hpp"
#include "app/widgets/controls/country_picker.hpp"
#include "app/widgets/controls/host_mark.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "clientkit/countries/country_names.hpp"
#include "protocol/records/countries/countries.hpp"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <set>

namespace velmorin {
namespace {

using Row = FlowArrangement::Row;
// Infinity as the width means no sum of child widths can exceed it, so a row never wraps.
constexpr double none = std::numeric_limits<double>::infinity();

// Each expected row reads as child indexes, row width, row height. For instance {{0, 1}, 96, 20}
// is the first two children side by side, 96 wide and 20 high.
struct FlowCase {
    const char* what;
    std::vector<QSizeF> sizes;
    double width;
    std::vector<Row> rows;
    QSizeF measured;
};

// A row is as wide as its children plus 6 between neighbours, and as high as its tallest child.
// The measure is the widest row by the sum of the row heights plus 6 between rows. For widths 40,
// 50 and 30 in 96: 40 + 6 + 50 = 96 still fits, the third child wraps, and the heights give 20 + 6
// + 24 = 50. A child too wide for the width still gets a row, so even width 0 loses no child.
// Zero-sized children keep their index in the row but add no spacing.
TEST(FlowArrangementTest, RowsAndMeasures) {
    const std::vector<FlowCase> cases{
        {"no children", {}, 100, {}, {0, 0}},
        {"no width: one row", {{40, 20}, {50, 24}, {30, 10}}, none, {{{0, 1, 2}, 132, 24}}, {132, 24}},
        {"exactly the width stays",
         {{40, 20}, {50, 20}, {30, 24}},
         96,
         {{{0, 1}, 96, 20}, {{2}, 30, 24}},
         {96, 50}},
        {"one child wider than the width", {{140, 20}}, 96, {{{0}, 140, 20}}, {140, 20}},
        {"width 0: a row each",
         {{40, 20}, {50, 24}, {30, 10}},
         0,
         {{{0}, 40, 20}, {{1}, 50, 24}, {{2}, 30, 10}},
         {50, 66}},
        {"a wide child after a narrow one wraps",
         {{10, 5}, {200, 5}, {10, 5}},
         100,
         {{{0}, 10, 5}, {{1}, 200, 5}, {{2}, 10, 5}},
         {200, 27}},
        {"a hidden child takes no room and no spacing",
         {{0, 0}, {40, 20}, {0, 0}, {50, 20}},
         96,
         {{{0, 1, 2, 3}, 96, 20}},
         {96, 20}},
    };
    for (const FlowCase& test : cases) {
        // The spacing given here and to measure must be the same, since the rows hold no gap of
        // their own.
        const auto rows = FlowArrangement::arrange(test.sizes, test.width, 6);
        EXPECT_EQ(rows, test.rows) << test.what;
        EXPECT_EQ(FlowArrangement::measure(rows, 6), test.measured) << test.what;
    }
    // A separator (the format bar's "|") stands between two children, never at a row's start or end.
    struct SeparatorCase {
        const char* what;
        std::vector<QSizeF> sizes;
        double width;
        std::vector<FlowArrangement::Row> rows;
    };
    // Where the row breaks at a separator, its index is missing from both rows. In the second case
    // 40 + 6 + 2 = 48 fits in 60, but the next child would need 114, so the trailing index 1 is
    // dropped and the row's width goes back to 40. In the third, 96 is already full, so index 2
    // would open the next row and is dropped there.
    const std::vector<SeparatorCase> separated{
        {"between two in a row", {{40, 20}, {2, 14}, {40, 20}}, 100, {{{0, 1, 2}, 94, 20}}},
        {"the row wraps after it", {{40, 20}, {2, 14}, {60, 20}}, 60, {{{0}, 40, 20}, {{2}, 60, 20}}},
        {"the row wraps before it",
         {{40, 20}, {50, 20}, {2, 14}, {40, 20}},
         96,
         {{{0, 1}, 96, 20}, {{3}, 40, 20}}},
    };
    for (const SeparatorCase& test : separated) {
        std::vector<bool> separators(test.sizes.size(), false);
        // The separator's place comes from the number of children: index 2 of four, otherwise
        // index 1. A new case with its separator elsewhere needs this line changed too.
        separators[test.sizes.size() == 4 ? 2 : 1] = true;
        EXPECT_EQ(FlowArrangement::arrange(test.sizes, test.width, 6, separators), test.rows) << test.what;
    }
}

// A widget whose size hint is known exactly, so that the geometry below can be worked out by hand,
// without fonts or style.
class FixedBox : public QWidget {
public:
    FixedBox(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

TEST(FlowLayoutTest, PlacesRowsTopAndLeftAlignedInTheBoundsWidth) {
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    auto* a = new FixedBox({40, 20}, &host);
    auto* b = new FixedBox({50, 24}, &host);
    auto* c = new FixedBox({30, 10}, &host);
    for (QWidget* box : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c)}) {
        flow->addWidget(box);
    }
    // One row when no width is given: 40 + 6 + 50 + 6 + 30 = 132, as high as the tallest box. In
    // 96 the third box wraps, so the height becomes 24 + 6 + 10 = 40.
    EXPECT_EQ(flow->sizeHint(), QSize(132, 24));
    EXPECT_EQ(flow->heightForWidth(96), 40);
    // The bounds start away from zero to show that the offset is added to each box: the second
    // sits at x = 10 + 40 + 6 = 56, the third at y = 5 + 24 + 6 = 35. The spare height up to 200
    // is left unused.
    flow->setGeometry(QRect(10, 5, 96, 200));
    EXPECT_EQ(a->geometry(), QRect(10, 5, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(56, 5, 50, 24));
    // The shorter child of a row sits at its top; the next row starts below the tallest.
    EXPECT_EQ(c->geometry(), QRect(10, 35, 30, 10));
}

// A window's least size holds every row of its bar: the flow's least height is that of its rows at the
// width it was last given, and a window at its narrowest grows to hold a bar that wraps there, rather
// than drawing the second row over the field below.
TEST(FlowLayoutTest, ItsLeastHeightHoldsTheRowsAtItsWidth) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // With no margins or spacing in the column, the window's least height is just the flow's plus
    // the 30 of the box below.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* flow = new FlowLayout(6);
    column->addLayout(flow);
    for (int i = 0; i < 3; ++i) {
        flow->addWidget(new FixedBox({40, 20}, &window));
    }
    auto* below = new FixedBox({60, 30}, &window);
    below->setMinimumSize(60, 30);
    column->addWidget(below);
    // Before it is placed, one row.
    EXPECT_EQ(flow->minimumSize(), QSize(40, 20));
    window.resize(132, 50);
    window.show();
    // The layout is worked out while events are handled, so the window's least size can't be read
    // before this.
    QCoreApplication::processEvents();
    // 40 + 6 + 40 + 6 + 40 = 132: one row.
    EXPECT_EQ(window.minimumSize(), QSize(60, 50));
    // Narrower, two rows: the window's least height takes the second, and the window grows to it.
    window.resize(90, 50);
    // In 90 two boxes fit (40 + 6 + 40 = 86) and the third wraps: 20 + 6 + 20 = 46 for the flow,
    // plus 30 below, makes 76. The new least height arrives through later events, hence the wait.
    ASSERT_TRUE(testing::eventually([&] { return window.minimumHeight() == 76; })) << window.minimumHeight();
    EXPECT_EQ(flow->minimumSize(), QSize(40, 46));
    EXPECT_GE(window.height(), 76);
    EXPECT_GE(below->geometry().top(), 46);
}

// A child that may shrink (a chip of a long interest) takes the row's width where it asks for more, and
// no less than its least; the flow is as narrow as its widest child can be, so it never widens its window.
TEST(FlowLayoutTest, AChildWiderThanTheRowThatMayShrinkTakesTheRowsWidth) {
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    auto* fixed = new FixedBox({50, 24}, &host);
    auto* wide = new FixedBox({400, 20}, &host);
    // The least width and a policy that allows shrinking make this box flexible. The other box
    // sets no minimum and counts with its whole hint, so the flow's least width is the larger of
    // 50 and 30.
    wide->setMinimumSize(30, 20);
    wide->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    flow->addWidget(fixed);
    flow->addWidget(wide);
    EXPECT_EQ(flow->minimumSize().width(), 50);
    EXPECT_EQ(flow->sizeHint(), QSize(456, 24));
    // The wide box isn't squeezed into the 40 left beside the first one. It wraps to its own row
    // and is cut to the full 96 there, giving 24 + 6 + 20 = 50.
    EXPECT_EQ(flow->heightForWidth(96), 50);
    flow->setGeometry(QRect(10, 5, 96, 200));
    EXPECT_EQ(fixed->geometry(), QRect(10, 5, 50, 24));
    EXPECT_EQ(wide->geometry(), QRect(10, 35, 96, 20));
    // Narrower than its least, it keeps its least.
    flow->setGeometry(QRect(0, 0, 20, 200));
    EXPECT_EQ(wide->width(), 30);
}

TEST(BadgesTest, TextsHelpAndColours) {
    EXPECT_EQ(NewBadge::text(BadgeForm::short_), QStringLiteral("\U0001F331 new"));
    EXPECT_EQ(NewBadge::text(BadgeForm::long_), QStringLiteral("\U0001F331 new here"));
    EXPECT_EQ(NewBadge::help(BadgeForm::short_), QStringLiteral("New to Velmorin"));
    EXPECT_EQ(NewBadge::help(BadgeForm::long_), QStringLiteral("New to Velmorin: say hi!"));
    EXPECT_EQ(NewBadge::ink(false), QColor::fromRgbF(0.04f, 0.35f, 0.21f));
    EXPECT_EQ(NewBadge::ink(true), QColor::fromRgbF(0.56f, 0.88f, 0.69f));
    // Alpha is stored as a whole number, so it is compared with a small tolerance rather than
    // exactly.
    EXPECT_NEAR(NewBadge::look(BadgeForm::short_, true).fill.alphaF(), 0.18, 0.005);
    // rgb() leaves the alpha out, so this compares only the colour of the fill in dark and light.
    EXPECT_EQ(NewBadge::look(BadgeForm::short_, true).fill.rgb(),
              NewBadge::look(BadgeForm::short_, false).fill.rgb());

    EXPECT_EQ(ClassicBadge::text("TiK", BadgeForm::long_), QStringLiteral("\U0001F4BE on TiK"));
    EXPECT_EQ(ClassicBadge::text("TiK", BadgeForm::short_), QStringLiteral("\U0001F4BE TiK"));
    EXPECT_EQ(ClassicBadge::help("TiK"),
              QStringLiteral("On TiK, a classic client: pictures, formatting, buzzes and the "
                             "like reach them the way an old client shows them"));
    EXPECT_EQ(ClassicBadge::ink(true), QColor::fromRgbF(0.66f, 0.76f, 1.0f));
    EXPECT_EQ(ClassicBadge::ink(false), QColor::fromRgbF(0.11f, 0.25f, 0.6f));
    EXPECT_NEAR(ClassicBadge::look("TiK", BadgeForm::short_, false).fill.alphaF(), 0.16, 0.005);
    EXPECT_EQ(HostMark::help(), QStringLiteral("Velmorin's own account: the operators read and answer it"));
}

// The look is shared by the whole process, so the one found at the start is put back at the end;
// otherwise later tests would run in the last look set here.
TEST(BadgesTest, ABadgeOnScreenFollowsTheLookWithoutBeingRebuilt) {
    const Look before = LookSource::shared().look();
    NewBadge badge(BadgeForm::short_);
    EXPECT_EQ(badge.toolTip(), QStringLiteral("New to Velmorin"));
    // Three steps cover a switch in both directions, whichever look was set before.
    for (const bool dark : {false, true, false}) {
        Look look = before;
        look.isDark = dark;
        LookSource::shared().setLook(look);
        // Read straight after setLook, with no events handled between: the badge must have changed
        // by the time that call returns.
        EXPECT_EQ(badge.badge().ink, NewBadge::ink(dark));
    }
    LookSource::shared().setLook(before);
}

// Reads the two-letter codes from the system's own country list, as a reference independent of the
// code under test. ASSERT can't be used in a function that returns a value, so a missing file is
// reported and an empty set comes back, which then fails the comparison as well.
std::set<std::string> isoCodes() {
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the iso-codes package is missing";
    std::set<std::string> codes;
    for (const QJsonValue country :
         QJsonDocument::fromJson(file.readAll()).object().value("3166-1").toArray()) {
        codes.insert(country.toObject().value("alpha_2").toString().toStdString());
    }
    return codes;
}

TEST(CountryPickerTest, ChoicesWithAndWithoutASuggestion) {
    using Kind = CountryChoice::Kind;
    auto label = [](const std::string& code) {
        return Countries::flag(code) + " " + CountryNames::name(code, "de_DE");
    };
    const std::vector<std::string> sorted = CountryNames::sorted("de_DE");

    const auto plain = CountryPicker::choices("Anywhere", std::nullopt, sorted, label);
    // The "none" choice, a divider and 249 countries make 251. The size is asserted because the
    // lines below index into the list.
    ASSERT_EQ(plain.size(), 251u);
    EXPECT_EQ(plain[0], (CountryChoice{.kind = Kind::none, .code = "", .label = "Anywhere"}));
    EXPECT_EQ(plain[1].kind, Kind::divider);
    std::set<std::string> listed;
    for (std::size_t i = 2; i < plain.size(); ++i) {
        listed.insert(plain[i].code);
    }
    EXPECT_EQ(listed, isoCodes());
    // The 249 rows after the divider give 249 different codes, so no country is listed twice.
    EXPECT_EQ(listed.size(), 249u);

    const std::optional<std::string> suggested = CountryNames::suggested("de_DE");
    ASSERT_EQ(suggested, "DE");
    const auto german = CountryPicker::choices("Don't show", suggested, sorted, label);
    // A suggestion adds its own row and a second divider, but leaves its place in the sorted part:
    // 1 + 1 + 1 + 1 + 248 = 252.
    ASSERT_EQ(german.size(), 252u);
    EXPECT_EQ(german[1].kind, Kind::divider);
    EXPECT_EQ(
        german[2],
        (CountryChoice{.kind = Kind::country, .code = "DE", .label = "\U0001F1E9\U0001F1EA Deutschland"}));
    EXPECT_EQ(german[3].kind, Kind::divider);
    EXPECT_EQ(std::count_if(german.begin(), german.end(), [](const auto& c) { return c.code == "DE"; }), 1);
    // Gives the position of a code in the list, or the list's size if it isn't there, so use it as
    // an index only for a code that is listed.
    auto at = [&](const std::string& code) {
        return std::find_if(german.begin(), german.end(), [&](const auto& c) { return c.code == code; }) -
               german.begin();
    };
    EXPECT_EQ(german[static_cast<std::size_t>(at("AT"))].label, "\U0001F1E6\U0001F1F9 Österreich");
    // German order files Ö with O: Oman, Österreich, Pakistan. Sorting by bytes would put
    // Österreich after every name that starts with a plain letter.
    EXPECT_EQ(at("OM") + 1, at("AT"));
    EXPECT_EQ(at("AT") + 1, at("PK"));
}

TEST(CountryPickerTest, TheSelectionIsTheCodeOrEmpty) {
    CountryPicker picker(QStringLiteral("Country"), QStringLiteral("Don't show"));
    EXPECT_EQ(picker.selection(), "");
    EXPECT_EQ(picker.currentText(), QStringLiteral("Don't show"));
    std::vector<std::string> heard;
    QObject::connect(&picker, &CountryPicker::selectionChanged,
                     [&](const std::string& code) { heard.push_back(code); });
    picker.setSelection("FR");
    EXPECT_EQ(picker.selection(), "FR");
    // Only the end is compared, because the label puts the flag before the name.
    EXPECT_TRUE(picker.currentText().endsWith(QString::fromStdString(CountryNames::name("FR"))));
    picker.setSelection("");
    // An unknown code selects the empty choice. That is already selected from the line before, so
    // no third signal is heard.
    picker.setSelection("XX");
    EXPECT_EQ(picker.selection(), "");
    EXPECT_EQ(heard, (std::vector<std::string>{"FR", ""}));
}

// There are no checks in the body; the result is the pictures of these widgets in both looks.
TEST(BadgesPictureTest, BadgesAndMarkLightAndDark) {
    testing::saveLightAndDark(
        [] {
            auto widget = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(widget.get());
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(QStringLiteral("Grace"));
            row->addWidget(name);
            row->addWidget(new HostMark);
            row->addWidget(new NewBadge(BadgeForm::short_));
            row->addWidget(new NewBadge(BadgeForm::long_));
            row->addWidget(new ClassicBadge(QStringLiteral("TiK"), BadgeForm::short_));
            row->addWidget(new ClassicBadge(QStringLiteral("AIM 3.0"), BadgeForm::long_));
            // The stretch takes the spare width, so the label and badges aren't pulled wider than
            // they ask for.
            row->addStretch();
            column->addLayout(row);
            auto* chips = new QWidget;
            // Given its parent here, the flow becomes the layout of the chips' widget, which then
            // owns the buttons added below.
            auto* flow = new FlowLayout(6, chips);
            for (const char* word :
                 {"BBSes", "chiptunes", "puzzle games", "Averyveryverylongunbrokeninterestname", "synths",
                  "retro computing", "knitting", "tea"}) {
                auto* chip = new QPushButton(QString::fromUtf8(word));
                chip->setFlat(true);
                flow->addWidget(chip);
            }
            column->addWidget(chips);
            auto* picker = new CountryPicker(QStringLiteral("Country"), QStringLiteral("Anywhere"));
            picker->setSelection("AT");
            column->addWidget(picker);
            column->addStretch();
            widget->resize(340, 200);
            return widget;
        },
        QStringLiteral("people-badges"));
}

} // namespace
} // namespace velmorin
