#pragma once
// The first-run tour: the card that shows the current step, and the highlight drawn around the control
// the step talks about.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/tour/tour_step.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

namespace velmorin {

class SessionControls;

struct TourRules {
    // "1 of 5"
    static QString counter(int64_t index, int64_t count);
    static bool isLast(int64_t index, int64_t count) { return index + 1 == count; }
    // The control is lit when the step points at it, and the apps menu for every app step.
    static bool highlights(const std::string& id, const std::optional<std::string>& current);
    // A step's title or text as the card shows it: the app's names and summary cut on their own among
    // the client's words. A step without pieces is all outside text (`sent`).
    static Sentence sentence(const std::vector<AppWords>& words, const std::string& sent);
};

class TourCard : public QWidget {
    Q_OBJECT

public:
    TourCard(SessionControls& tour, const TourStep& step, int64_t index, int64_t count,
             QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded highlight that sits behind a control, 4 points larger on every side, and follows it.
class TourHighlight : public QWidget {
    Q_OBJECT

public:
    TourHighlight(QWidget* control, std::string id);

    // Shows or hides for the current step's target.
    void follow(const std::optional<std::string>& current);
    const std::string& id() const { return id_; }
    // The control now stands for another target (an app's button taking the next app in its place).
    void setId(std::string id) { id_ = std::move(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPointer<QWidget> control_;
    std::string id_;
};

} // namespace velmorin
