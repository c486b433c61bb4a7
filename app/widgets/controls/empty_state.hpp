#pragma once
// The panel a view shows when it has nothing to list: a large symbol, a title and a description
// (plain text, wrapped), centred in the space it is given.
#include <QWidget>

#include <string_view>

class QLabel;

namespace velmorin {

class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget* parent = nullptr);

    void show(std::string_view symbol, const QString& title, const QString& description);
    QString title() const;
    QString description() const;

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* description_;
};

} // namespace velmorin
