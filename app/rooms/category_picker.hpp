#pragma once
// The "Listed under" picker of a room's directory category, for the room settings and New Room
// sheets: it edits only the caller's value, follows the session's topic categories, and asks for the
// room list when it appears while the session knows none.
#include "app/rooms/category_picker_rules.hpp"

#include <QComboBox>

#include <string>
#include <vector>

namespace velmorin {

class Rooms;

class CategoryPicker : public QComboBox {
    Q_OBJECT

public:
    CategoryPicker(Rooms& rooms, std::string category, QWidget* parent = nullptr);

    const std::string& category() const { return category_; }
    // Shows another category as chosen, without announcing it as the member's choice.
    void setCategory(const std::string& category);

signals:
    void categoryChanged(const std::string& category);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();

    Rooms& rooms_;
    std::string category_;
    std::vector<CategoryPickerRules::Item> shown_;
    bool filling_ = false;
};

} // namespace velmorin
