#pragma once
// The Rooms pane: the rooms members made, filtered by name, owner, category or topic, and beside the
// list the chosen room's detail with its actions (hide, pin, move, hand over, delete) and a sheet
// that edits the topic categories. A failed load shows why in place of the list.
#include "app/admin/admin_columns.hpp"
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace velmorin {

class EmptyState;

class AdminRoomsPane : public AdminLoadingPane {
    Q_OBJECT

public:
    AdminRoomsPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                   QWidget* parent = nullptr);
    ~AdminRoomsPane() override;

    const std::vector<AdminRoom>& rooms() const { return rooms_.all(); }
    const std::vector<std::string>& categories() const { return categories_; }
    const std::optional<OutsideWords>& selection() const { return rooms_.selection(); }
    const std::string& newOwner() const { return newOwner_; }
    const std::string& reason() const { return reason_; }
    // Chooses a room by its identity, as a click on its row does.
    void select(const std::optional<std::string>& id);
    void openCategories();

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override;
    void refill() override;
    std::optional<RowKey> shownRow() const override { return rowKey(rooms_.shownKey()); }
    void fillTable();
    void applyFilter();
    void showChosen();
    QWidget* makeDetail();
    void handOver();
    void confirmDelete();

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    AdminRows<AdminRoom, OutsideWords> rooms_{
        &AdminData::rooms, [](const AdminRoom& room) { return room.id(); }, AdminKeep::chosenOrFirst};
    std::vector<std::string> categories_;
    // The rooms' searched fields, case-folded once per load.
    std::vector<std::array<std::string, 4>> folded_;
    std::string filter_;
    std::string newOwner_;
    std::string reason_;
    AdminColumns<AdminRoom>* table_;
    QStackedLayout* right_;
    EmptyState* placeholder_;
    QWidget* detail_;
    QLabel* name_;
    QGridLayout* grid_;
    std::vector<QLabel*> values_;
    QPushButton* hide_;
    QPushButton* pin_;
    QComboBox* category_;
    QLineEdit* newOwnerField_;
    QPushButton* handOver_;
    QLabel* handOverNotYet_;
    QLineEdit* reasonField_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QDialog> categoriesSheet_;
};

} // namespace velmorin
