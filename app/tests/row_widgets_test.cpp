// A list's rows of widgets are as high as their wrapped texts at the list's width, measured again when
// the list narrows or a row's face grows, the window hidden or not.
#include "app/tests/app_test_support.hpp"
#include "app/widgets/row_widgets.hpp"
#include "app/widgets/text_styles.hpp"
#include "app/widgets/wrapping_label.hpp"

#include <QListWidget>
#include <QVBoxLayout>

namespace velmorin {
namespace {

QWidget* row(const QString& words) {
    auto* made = new QWidget;
    auto* column = new QVBoxLayout(made);
    auto* label = new WrappingLabel(words);
    label->setObjectName(QStringLiteral("words"));
    label->setWordWrap(true);
    column->addWidget(label);
    return made;
}

TEST(RowWidgets, ARowFollowsTheListsWidthAndItsOwnFace) {
    QListWidget list;
    list.resize(600, 400);
    list.show();
    auto* item = new QListWidgetItem(&list);
    QWidget* shown = row(QString(QStringLiteral("a few words that wrap ")).repeated(6));
    RowWidgets::place(list, *item, shown);
    ASSERT_EQ(list.itemWidget(item), shown);
    // In the list, the row takes the list's face: measured in it.
    const auto measured = [&] { return shown->layout()->totalHeightForWidth(list.viewport()->width()); };
    ASSERT_TRUE(testing::eventually([&] { return item->sizeHint().height() == measured(); }))
        << item->sizeHint().height() << " for " << measured();
    const int wide = item->sizeHint().height();

    list.resize(300, 400);
    ASSERT_TRUE(testing::eventually([&] { return item->sizeHint().height() > wide; })) << wide;
    const int narrow = item->sizeHint().height();
    // The list lays its rows out by the new height: the row's widget is given it.
    ASSERT_TRUE(testing::eventually([&] { return shown->height() == narrow; })) << shown->height() << " for " << narrow;

    // A face that grows while the window is away, as a skin's does.
    list.hide();
    auto* words = shown->findChild<WrappingLabel*>(QStringLiteral("words"));
    words->setFont(TextStyles::scaled(words->font(), 1.6));
    EXPECT_TRUE(testing::eventually([&] { return item->sizeHint().height() > narrow; })) << narrow;
}

} // namespace
} // namespace velmorin
