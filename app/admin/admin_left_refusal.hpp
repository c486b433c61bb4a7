#pragma once
// Where a pane says why an action was refused once the row it was for is gone. The refusal shows in
// the chosen row's result view as a rule; but a pane reloads after every answer, and where the reload
// no longer lists that row (another operator dealt with it meanwhile) the detail it showed in goes,
// and with it the form the operator filled in. This line above the pane's body keeps the refusal and
// gives back what was typed for it, each text with a "Copy" button, until the pane's next action.
#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace velmorin {

struct Refusal;

// What the operator typed for an action, named as the form names it ("Note").
struct AdminTyped {
    std::string what;
    std::string text;
};

class AdminLeftRefusal : public QWidget {
    Q_OBJECT

public:
    explicit AdminLeftRefusal(QWidget* parent = nullptr);

    // Texts left empty are not shown.
    void setRefusal(const Refusal& refusal, const std::vector<AdminTyped>& typed);
    void clear();

private:
    QVBoxLayout* rows_;
};

} // namespace velmorin
