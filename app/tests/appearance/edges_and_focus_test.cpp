// The style's edges and keyboard ring on a form of every kind of control that takes input, in each
// look whose edges went missing once: light, dark, and High Contrast light and dark, where the fields
// share the window's colour. Every edge stands out from the window at 3:1, and the keys on each control
// change its ring by 3:1, a default button's too. The windows' own reading is the look-switch check's.
#include "app/appearance/app_style.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/look.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/edges_and_focus.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// A look by its name: its colorway, drawn light or dark.
using Worn = std::pair<const char*, Look>;

class EdgesAndFocus : public ::testing::TestWithParam<Worn> {
protected:
    void TearDown() override {
        QApplication::setPalette(QApplication::style()->standardPalette());
        LookSource::shared().setLook(before_);
    }

    Look before_ = LookSource::shared().look();
};

TEST_P(EdgesAndFocus, EveryControlsEdgeAndRingStandOut) {
    const auto& [name, look] = GetParam();
    AppearanceSync::wear(AppearanceSync::palette(look.isDark, QApplication::style()->standardPalette()));
    LookSource::shared().setLook(look);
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
        problems << testing::edgesApart(QString::fromLatin1(name), window, testing::drawn(window, scale), scale);
    }
    EXPECT_GE(testing::tabStops(window).size(), 11U) << "every control is a Tab stop";
    problems << testing::focusUnseen(QString::fromLatin1(name), window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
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

INSTANTIATE_TEST_SUITE_P(Looks, EdgesAndFocus,
                         ::testing::Values(Worn{"light", Look{.colorway = Colorway::velmorin()}},
                                           Worn{"dark", Look{.colorway = Colorway::velmorin(), .isDark = true}},
                                           Worn{"contrastLight", Look{.colorway = Colorway::highContrast()}},
                                           Worn{"contrastDark", Look{.colorway = Colorway::highContrast(), .isDark = true}}),
                         [](const ::testing::TestParamInfo<Worn>& info) { return std::string(info.param.first); });

} // namespace
} // namespace velmorin
