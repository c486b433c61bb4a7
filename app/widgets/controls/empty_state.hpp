#pragma once
// The panel a view shows when it has nothing to list: a large symbol, a title and a description
// (plain text, wrapped), centred in the space it is given.
#include "protocol/records/sentence.hpp"

#include <QWidget>

#include <string_view>

class QLabel;

namespace velmorin {

class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget* parent = nullptr);

    void show(std::string_view symbol, const QString& title, const QString& description);
    // A description with outside words in it (a server's reason): each isolated among the app's words,
    // the paragraph in the app's direction, as every other line that gives a server's reason reads.
    void showReason(std::string_view symbol, const QString& title, const Sentence& description);
    QString title() const;
    QString description() const;

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* description_;
};

} // namespace velmorin
