#pragma once
// One banner per buddy who went live: who, on what, "Watch" when the stream has a link, and a button
// to dismiss it.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/live_alert.hpp"

#include <QStringList>
#include <QWidget>

#include <vector>

class QPushButton;

namespace velmorin {

class Apps;
class SentenceLabel;

struct LiveBannerText {
    // The name (in bold, its first piece), " is live", and " on " and the source when there is one:
    // one line, each name cut on its own so that the words stay.
    Sentence headline;
    // The title, and " — " and the detail when there is one.
    QString detail;
    bool watches = false;

    static LiveBannerText of(const LiveAlert& alert);
    // The text wrapped at words to `width` in `font`, at most `maxLines` lines; the last line kept ends
    // in "…" when more would follow.
    static QStringList clamped(const QString& text, const QFont& font, qreal width, int maxLines);
};

class LiveBanner : public QWidget {
    Q_OBJECT

public:
    // The alerts without the one with this id, the others in their order.
    static std::vector<LiveAlert> without(const std::vector<LiveAlert>& alerts, const QUuid& id);

    LiveBanner(Apps& apps, LiveAlert alert, QWidget* parent = nullptr);

    // Shows another alert in this banner's place, its controls kept: a stream of alerts changes texts,
    // not widgets.
    void showAlert(LiveAlert alert);

    void dismiss();
    const QUuid& alertId() const { return alert_.id; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Apps& apps_;
    LiveAlert alert_;
    SentenceLabel* headline_;
    QWidget* detail_;
    QPushButton* watch_;
};

} // namespace velmorin
