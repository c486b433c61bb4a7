#pragma once
// The Rooms pane: the rooms members made, filtered by name, owner, category or topic, and beside the
// list the chosen room's detail with its actions (hide, pin, move, hand over, delete) and a sheet
// that edits the topic categories. A failed load shows why in place of the list.
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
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
class QTableWidget;

namespace velmorin {

class AdminLoader;
class AdminRunner;
class EmptyState;

class AdminRoomsPane : public QWidget {
    Q_OBJECT

public:
    AdminRoomsPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                   QWidget* parent = nullptr);
    ~AdminRoomsPane() override;

    void load();
    const std::vector<AdminRoom>& rooms() const { return rooms_; }
    const std::vector<std::string>& categories() const { return categories_; }
    const std::optional<std::string>& selection() const { return selection_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::string& newOwner() const { return newOwner_; }
    const std::string& reason() const { return reason_; }
    AdminRunner& runner() const { return *runner_; }
    // Chooses a room by its identity, as a click on its row does.
    void select(const std::optional<std::string>& id);
    void openCategories();

private:
    void answered(const Answer<AdminData>& answer);
    void fillTable();
    void applyFilter();
    void showChosen();
    QWidget* makeDetail();
    void run(AdminAction action);
    void handOver();
    void confirmDelete();

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    std::vector<AdminRoom> rooms_;
    std::vector<std::string> categories_;
    // The rooms' searched fields, case-folded once per load.
    std::vector<std::array<std::string, 4>> folded_;
    std::optional<std::string> selection_;
    std::optional<std::string> failure_;
    std::string filter_;
    std::string newOwner_;
    std::string reason_;
    AdminRunner* runner_;
    AdminLoader* loader_;

    QStackedLayout* stack_;
    QWidget* split_;
    QLabel* failed_;
    QTableWidget* table_;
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
    QLineEdit* reasonField_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QDialog> categoriesSheet_;
};

} // namespace velmorin
