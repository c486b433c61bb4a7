#pragma once
// The coloured title strip across the top of most windows: a title and an optional second line, on
// the colorway's header gradient or, under a skin, on the skin's "strip" surface.
#include "app/appearance/theme.hpp"
#include "app/widgets/text/outside_text.hpp"

#include <QWidget>

#include <optional>

class QLabel;

namespace velmorin {

class WrappingLabel;

// How the strip draws under a look, decided without a widget.
struct StripLook {
    // No skin, or a skin without a "strip" surface.
    bool plain = true;
    QColor ink;
    // Black at 40 % one point right and down; only a plain strip has it.
    bool shadow = true;
    QFont titleFont;

    static StripLook of(const Theme& theme);
};

class HeaderStrip : public QWidget {
    Q_OBJECT

public:
    HeaderStrip(QString title, std::optional<QString> subtitle, QWidget* parent = nullptr);

    // The title as the app's words with outside text among them (a name and its "  #1003"): shown in
    // two lines at most, the outside pieces cut once, as far as the strip's width needs, so that the
    // words always show however long, turned or strange a name.
    void setTitle(Sentence title);
    // A title that is outside text as a whole (a name, a chat's title).
    void setTitle(const QString& title);
    void setSubtitle(std::optional<QString> subtitle);
    // The title as a line shows it, each outside piece cut to a line's bounds but not to the strip.
    QString title() const;
    // A widget standing over the strip's trailing end (an IM's lock and info button): the title and
    // subtitle end before it, however long, instead of running under it.
    void keepClearOf(QWidget& trailing);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void applyInk();
    // Cuts the title's outside pieces to what the title's lines hold at their width now.
    void fitTitle();

    Sentence title_;
    std::optional<QString> subtitle_;
    WrappingLabel* titleLabel_;
    WrappingLabel* subtitleLabel_;
    QWidget* trailing_ = nullptr;
    StripLook look_;
};

} // namespace velmorin
