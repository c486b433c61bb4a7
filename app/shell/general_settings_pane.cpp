/*
 * Builds the pane from the constant tables in GeneralSettings: each section of the form takes the
 * switches filed under its name, and each control is bound to its settings key. Adding a switch to
 * an existing section needs only a new table row.
 */
#include "app/shell/general_settings_pane.hpp"

#include "app/frame/settings_form.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace velmorin {
namespace {

QCheckBox* addSwitch(QFormLayout* rows, UserDefaults& defaults, const GeneralSettings::Switch& row) {
    auto* box = new QCheckBox(qs(row.label));
    // The settings key doubles as the object name, so the control can be found by it.
    box->setObjectName(qs(row.key));
    if (!row.help.empty()) {
        box->setToolTip(qs(row.help));
    }
    bindFlag(box, defaults, row.key, row.fallback);
    rows->addRow(box);
    return box;
}

void addSwitches(QFormLayout* rows, UserDefaults& defaults, std::string_view section) {
    for (const auto& row : GeneralSettings::switches) {
        // Compared as exact text: a row whose section matches none of the names passed in gets no
        // control, without any error.
        if (row.section == section) {
            addSwitch(rows, defaults, row);
        }
    }
}

} // namespace

GeneralSettingsPane::GeneralSettingsPane(UserDefaults& defaults, QWidget* parent) : QWidget(parent) {
    SettingsForm form(this);
    QFormLayout* conversations = form.section(QStringLiteral("Conversations"));
    addSwitches(conversations, defaults, "Conversations");
    auto* idle = new QComboBox;
    idle->setObjectName(qs(GeneralSettings::idleKey));
    for (const auto& choice : GeneralSettings::idleChoices) {
        // The type is spelled out because int64_t is long on some platforms, and the item data
        // should hold a qlonglong on each.
        idle->addItem(qs(choice.label), QVariant::fromValue<qlonglong>(choice.minutes));
    }
    bindInteger(idle, defaults, GeneralSettings::idleKey, GeneralSettings::idleFallback);
    conversations->addRow(QStringLiteral("Show me as idle after"), idle);

    addSwitches(form.section(QStringLiteral("Now Playing"),
                             new SettingsFooter(qs(GeneralSettings::nowPlayingFooter))),
                defaults, "Now Playing");
    addSwitches(
        form.section(QStringLiteral("Buddies"), new SettingsFooter(qs(GeneralSettings::buddiesFooter))),
        defaults, "Buddies");
    form.addStretch();
}

} // namespace velmorin
