// The grey-button sweep on a small window of its own: it finds a button turned off with nothing said,
// and one whose reason is not on screen, and lets pass a reason beside its button, an empty field's
// prompt, and a button grey only because the part it is in is off.
#include "app/tests/grey_reasons.hpp"
#include "app/widgets/controls/grey_reason.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

TEST(GreyReasons, TheSweepFindsAGreyButtonThatSaysNothingOrWhoseReasonIsOutOfSight) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const auto button = [&](const char* name) {
        auto* made = new QPushButton(QString::fromLatin1(name));
        made->setObjectName(QString::fromLatin1(name));
        column->addWidget(made);
        return made;
    };

    button("bare")->setEnabled(false);

    QLabel* said = GreyReason::line();
    column->addWidget(said);
    GreyReason::apply(*button("said"), *said, std::optional<std::string_view>("Type a name first."));

    // Its line is inside a part the member can't see.
    auto* hidden = new QWidget;
    auto* inside = new QVBoxLayout(hidden);
    QLabel* unseen = GreyReason::line();
    inside->addWidget(unseen);
    column->addWidget(hidden);
    GreyReason::apply(*button("unseen"), *unseen, std::optional<std::string_view>("Choose a row first."));
    hidden->hide();

    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Say something\u2026"));
    column->addWidget(field);
    QLabel* none = GreyReason::line();
    column->addWidget(none);
    QPushButton* send = button("send");
    GreyReason::apply(*send, *none, std::nullopt, field->placeholderText(), true);

    auto* off = new QWidget;
    auto* offColumn = new QVBoxLayout(off);
    offColumn->addWidget(new QPushButton(QStringLiteral("inOffPart")));
    column->addWidget(off);
    off->setEnabled(false);

    QStringList found = testing::greyWithoutReason(QStringLiteral("window"), window);
    found.sort();
    ASSERT_EQ(found.size(), 2) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("(bare)"))) << found[0].toStdString();
    EXPECT_TRUE(found[1].contains(QStringLiteral("(unseen)"))) << found[1].toStdString();

    // The prompt is gone once something is typed: the field's prompt no longer says why.
    field->setText(QStringLiteral(" "));
    found = testing::greyWithoutReason(QStringLiteral("window"), window);
    EXPECT_EQ(found.size(), 3) << found.join('\n').toStdString();
}

} // namespace
} // namespace velmorin
