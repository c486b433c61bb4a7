/*
 * Fills a combo box from the session's topics and the chosen category. A member's pick,
 * setCategory and a change of topics all lead to refill, which rebuilds the items only when they
 * differ from those shown and keeps the choice selected.
 */
#include "app/rooms/category_picker.hpp"

#include "app/rooms/category_picker_rules.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <QShowEvent>

namespace velmorin {
namespace {} // namespace

CategoryPicker::CategoryPicker(Rooms& rooms, std::string category, QWidget* parent)
    : QComboBox(parent), rooms_(rooms), category_(std::move(category)) {
    setObjectName(QStringLiteral("categoryPicker"));
    setToolTip(qs(CategoryPickerRules::help));
    setAccessibleName(qs(CategoryPickerRules::label));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and filling the box move the current index too, and must not pass for the
        // member's choice.
        if (filling_ || index < 0) {
            return;
        }
        // Read before the refill, which may clear the items that `index` counts in.
        category_ = itemData(index).toString().toStdString();
        // A chosen category stays among the items even once the session forgets it.
        refill();
        emit categoryChanged(category_);
    });
    connect(&rooms_, &Rooms::topicCategoriesChanged, this, &CategoryPicker::refill);
    refill();
}

void CategoryPicker::setCategory(const std::string& category) {
    if (category == category_) {
        return;
    }
    category_ = category;
    // The items hold the one chosen, even one the session doesn't list: they are laid out afresh.
    shown_.clear();
    refill();
}

void CategoryPicker::refill() {
    std::vector<CategoryPickerRules::Item> items =
        CategoryPickerRules::items(rooms_.topicCategories(), category_);
    // Returning here leaves the selection as it is, which is why setCategory empties `shown_`
    // first.
    if (items == shown_) {
        return;
    }
    shown_ = std::move(items);
    filling_ = true;
    clear();
    int selected = -1;
    for (const CategoryPickerRules::Item& item : shown_) {
        if (item.divider) {
            insertSeparator(count());
            continue;
        }
        if (selected < 0 && item.value == category_) {
            // The count before the item is added is its index, dividers included.
            selected = count();
        }
        addItem(qs(item.shown), qs(item.value));
    }
    setCurrentIndex(selected);
    filling_ = false;
}

void CategoryPicker::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    if (!event->spontaneous() && CategoryPickerRules::asksForCategories(rooms_.topicCategories())) {
        rooms_.listRooms();
    }
}

} // namespace velmorin
