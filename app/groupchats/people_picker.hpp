#pragma once
// The buddy checklist with a field for anyone else, shared by the sheets that start a group chat and
// invite to one. It edits the ticked names and the free text; turning them into the names sent is
// GroupChatRules::names. A ticked buddy stays ticked when they leave the list.
#include "protocol/records/outside_words.hpp"

#include <QWidget>

#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace velmorin {

class BuddyList;

class PeoplePicker : public QWidget {
    Q_OBJECT

public:
    // `excluding`: lower-cased names the checklist leaves out.
    PeoplePicker(BuddyList& buddies, std::set<std::string> excluding, QWidget* parent = nullptr);

    const std::set<std::string>& picked() const { return picked_; }
    std::string others() const;
    // The names the sheet sends.
    std::vector<std::string> names() const;

    QListWidget& list() const { return *list_; }
    QLineEdit& field() const { return *others_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The field's type as large as lets its long placeholder show whole at the field's width.
    void fitPlaceholder();
    void toggled(QListWidgetItem* item);

    BuddyList& buddies_;
    const std::set<std::string> excluding_;
    std::set<std::string> picked_;
    // The name of each row of the list, in its order.
    std::vector<OutsideWords> rowNames_;
    QLabel* empty_;
    QListWidget* list_;
    QLineEdit* others_;
    bool rebuilding_ = false;
};

} // namespace velmorin
