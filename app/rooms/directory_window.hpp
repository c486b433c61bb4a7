#pragma once
// The room directory: the server's rooms by category, a field to pop into a room by name, the New
// Room sheet and a refresh. Entering a room joins it and opens its window; the list is asked afresh
// whenever the window comes on screen. Everything is disabled unless the member is signed on.
#include "app/rooms/directory_rules.hpp"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace velmorin {

class ConnectionStatus;
class HeaderStrip;
class Rooms;
class WindowRegistry;

// The categories and their rooms as a two-level model: a category row holds its rooms.
class DirectoryModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { roomRole = Qt::UserRole + 1 };

    explicit DirectoryModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}
    void setCategories(std::vector<DirectoryRules::Category> categories);
    // The server's directory in its categories: a new list, read afresh.
    void setDirectory(const std::vector<RoomInfo>& directory, const std::vector<std::string>& topics);
    // The room at `index` of the directory last set changed in place: only its row is updated, or
    // moved within its category when its new name sorts elsewhere, so the selection, the scroll
    // position and the keys stay where they are. Whether it could be: a room the model doesn't hold
    // where it was (a category changed, rows set by hand) is for setDirectory.
    bool changeRoom(int index, const RoomInfo& room);
    const std::vector<DirectoryRules::Category>& categories() const { return categories_; }
    // The room of an index, or nothing for a category.
    const RoomInfo* room(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() && parent.internalId() != 0 ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Place {
        std::size_t category;
        std::size_t row;
    };

    std::vector<DirectoryRules::Category> categories_;
    // Where each room of the directory last set is, and back: which of the directory's rooms each row
    // of a category shows. Empty when the categories were set by hand.
    std::vector<std::optional<Place>> places_;
    std::vector<std::vector<std::size_t>> sources_;
};

class DirectoryWindow : public QWidget {
    Q_OBJECT

public:
    struct Models {
        Rooms& rooms;
        // The connection's state and the server's statistics.
        const ConnectionStatus& connection;
    };

    DirectoryWindow(Models models, WindowRegistry& windows, QWidget* parent = nullptr);
    ~DirectoryWindow() override;

    // Joins the room by its typed name and opens its window.
    void enter(const std::string& name);
    // Asks for the list and the statistics afresh.
    void refreshFromServer();

    DirectoryModel& model() const { return *model_; }
    QTreeView& list() const { return *list_; }
    QLineEdit& nameField() const { return *name_; }
    HeaderStrip& header() const { return *header_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Delegate;
    void refresh();
    void roomChanged(int index);
    void refreshState();
    void refreshLetGo();

    Models models_;
    WindowRegistry& windows_;
    HeaderStrip* header_;
    std::unique_ptr<DirectoryModel> model_;
    QTreeView* list_;
    QLabel* letGo_;
    QLineEdit* name_;
    QPushButton* newRoom_;
    QPushButton* refresh_;
    QWidget* content_;
};

} // namespace velmorin
