#pragma once
// The grouped form every settings pane is built from: sections with a plain header, rows in a form
// layout and an optional footer, 500 pixels wide. Controls are bound to one setting each, so a change
// applies at once and a change made elsewhere shows here too.
#include "app/widgets/text/wrapping_label.hpp"

#include <QLabel>

#include <functional>
#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QVBoxLayout;

namespace velmorin {

class UserDefaults;

// The explanatory text under a section: caption font, secondary colour, wrapped.
class SettingsFooter : public WrappingLabel {
    Q_OBJECT

public:
    explicit SettingsFooter(const QString& text, QWidget* parent = nullptr);
};

class SettingsForm {
public:
    static constexpr int width = 500;

    // Lays the page out as a column of sections.
    explicit SettingsForm(QWidget* page);

    // A new section; its rows go into the returned layout. The footer, when given, sits below them.
    QFormLayout* section(const QString& header, SettingsFooter* footer = nullptr);
    void addStretch();

private:
    QVBoxLayout* column_;
};

// A pane as the settings window holds it: centred at the top, scrolling where it is taller than the
// window instead of squeezing its sections.
QWidget* scrollingPage(QWidget* pane);

// Bindings of one control to one setting.
void bindFlag(QCheckBox* box, UserDefaults& defaults, std::string_view key, bool fallback);
// A picker whose items carry whole numbers (item data) for an integer setting.
void bindInteger(QComboBox* picker, UserDefaults& defaults, std::string_view key, int64_t fallback);
// A picker whose items carry texts (item data) for a text setting.
void bindText(QComboBox* picker, UserDefaults& defaults, std::string_view key, const QString& fallback);

// Runs `follow` now and whenever `key` changes, for as long as `context` lives.
void followSetting(QObject* context, UserDefaults& defaults, std::string_view key,
                   std::function<void()> follow);

} // namespace velmorin
