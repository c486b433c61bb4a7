#pragma once
// "Your own": the member's own colorway, named and coloured either quickly from a main colour and a
// highlight (both palettes derived from the two) or one colour at a time for light and for dark.
// There is no save button: every edit goes at once through the appearance store, which checks it,
// keeps it as the member's choice and syncs it; its refusal is handed to the pane's problem line.
#include "protocol/records/appearance/colorway.hpp"

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QToolButton;

namespace velmorin {

class AppearanceStore;

// The editor's rules: each edit as the colorway it makes, without a widget.
struct ColorwayEditing {
    struct Field {
        std::string Palette::*member;
        std::string_view label;
    };
    // The thirteen colours under "Every color", in the palette's order.
    static constexpr std::array<Field, 13> labels{{
        {&Palette::accent, "Title strip"},
        {&Palette::accent2, "Title strip (light part)"},
        {&Palette::highlight, "Highlight"},
        {&Palette::stripInk, "Title strip text"},
        {&Palette::ink, "Text"},
        {&Palette::paper, "Window"},
        {&Palette::card, "Chat log and fields"},
        {&Palette::line, "Lines"},
        {&Palette::muted, "Secondary text"},
        {&Palette::mine, "Your name"},
        {&Palette::theirs, "Their name"},
        {&Palette::online, "Online"},
        {&Palette::away, "Away"},
    }};
    static constexpr std::string_view note =
        "Text has to stay readable on its background: a color that's too faint is turned down, and says why.";

    // Where the editor starts while the member has no colorway of their own.
    static Colorway starting();
    // A picked colour as "#rrggbb"; nothing when it has no RGB form.
    static std::optional<std::string> hexString(const QColor& color);
    // The base renamed to the typed text cut to 40 characters; nothing when that is blank.
    static std::optional<Colorway> renamed(const Colorway& base, const QString& typed);
    // Both palettes derived anew from a main colour and a highlight; single colours and a scheme go.
    static Colorway withMainColor(const Colorway& base, const std::string& accent);
    static Colorway withHighlight(const Colorway& base, const std::string& highlight);
    // One colour of one palette replaced; everything else, the scheme included, kept.
    static Colorway withColor(const Colorway& base, std::string Palette::*field, bool dark,
                              const std::string& color);
};

// A button showing a colour; clicking it opens a colour dialog without opacity.
class ColorWell : public QPushButton {
    Q_OBJECT

public:
    explicit ColorWell(const QString& title, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }

signals:
    void picked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();

    QString title_;
    QColor color_;
};

class CustomColorwayEditor : public QWidget {
    Q_OBJECT

public:
    // `problem` receives the outcome of every edit: the refusal, or nothing once it was taken.
    using Outcome = std::function<void(const std::optional<std::string>&)>;
    CustomColorwayEditor(AppearanceStore& store, const Colorway& base, Outcome problem,
                         QWidget* parent = nullptr);

    // The colorway the next edit starts from; the fields show it.
    void setBase(const Colorway& base);
    const Colorway& base() const { return base_; }

private:
    // A well whose pick, as "#rrggbb", makes the edit.
    ColorWell* well(const QString& title, const QString& name,
                    std::function<Colorway(const std::string& hex)> edit);
    // Whether the store took it.
    bool apply(const Colorway& edited);
    void showBase();

    AppearanceStore& store_;
    Colorway base_;
    Outcome problem_;
    QLineEdit* name_;
    ColorWell* mainColor_;
    ColorWell* highlight_;
    std::array<ColorWell*, 13> light_{};
    std::array<ColorWell*, 13> dark_{};
};

} // namespace velmorin
