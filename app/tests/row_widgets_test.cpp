// A list's rows of widgets, a list widget's items or a view's index widgets, are as high as their
// wrapped texts at the list's width, measured again when the list narrows or widens or a row's face
// grows, the window hidden or not.
#include "app/tests/app_test_support.hpp"
#include "app/widgets/layout/row_widgets.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>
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
    ASSERT_TRUE(testing::eventually([&] { return shown->height() == narrow; }))
        << shown->height() << " for " << narrow;

    // A face that grows while the window is away, as a skin's does.
    list.hide();
    auto* words = shown->findChild<WrappingLabel*>(QStringLiteral("words"));
    words->setFont(TextStyles::scaled(words->font(), 1.6));
    EXPECT_TRUE(testing::eventually([&] { return item->sizeHint().height() > narrow; })) << narrow;
}

// A view lays an index widget out at least as tall as the widget's own hint, which for wrapped lines is
// their height in a narrow column of their choosing: the row keeps the height of the list's width, also
// once the list is wider again, with no empty line under its words.
TEST(RowWidgets, AViewsIndexWidgetIsAsTallAsItsWordsAtTheListsWidthEachWay) {
    QStandardItemModel model(2, 1);
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    view.setRootIsDecorated(false);
    view.resize(600, 400);
    view.show();
    const QModelIndex index = model.index(0, 0);
    QWidget* shown = row(QString(QStringLiteral("a few words that wrap ")).repeated(6));
    RowWidgets::place(view, index, shown);
    ASSERT_EQ(view.indexWidget(index), shown);
    const auto measured = [&] { return shown->layout()->totalHeightForWidth(view.viewport()->width()); };
    const auto laidOut = [&] {
        return view.visualRect(index).height() == measured() && RowWidgets::height(*shown) == measured();
    };
    ASSERT_TRUE(testing::eventually(laidOut)) << view.visualRect(index).height() << " for " << measured();
    const int wide = view.visualRect(index).height();

    view.resize(300, 400);
    ASSERT_TRUE(testing::eventually([&] { return laidOut() && view.visualRect(index).height() > wide; }))
        << view.visualRect(index).height() << " for " << measured();
    view.resize(600, 400);
    EXPECT_TRUE(testing::eventually([&] { return view.visualRect(index).height() == wide; }))
        << view.visualRect(index).height() << " for " << wide;
}

} // namespace
} // namespace velmorin
