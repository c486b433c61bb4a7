#pragma once
// A layout that keeps its items in a plain list and owns them; the layouts built on it only measure
// and place (the flow of chips, the grid of tiles).
#include <QLayout>

#include <vector>

namespace velmorin {

class ItemListLayout : public QLayout {
    Q_OBJECT

public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    const std::vector<QLayoutItem*>& items() const { return items_; }

private:
    std::vector<QLayoutItem*> items_;
};

} // namespace velmorin
