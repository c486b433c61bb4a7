/*
 * Offers country codes in a combo box and gives the chosen one back. choices() settles the order
 * as plain data, and the constructor makes each choice an item with its code as item data.
 * Selections are read and set by that data, not by label, with the none entry at index 0.
 */
#include "app/widgets/controls/country_picker.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/countries/country_names.hpp"

namespace velmorin {

std::vector<CountryChoice> CountryPicker::choices(const std::string& noneLabel,
                                                  const std::optional<std::string>& suggested,
                                                  const std::vector<std::string>& sorted,
                                                  const Label& label) {
    using Kind = CountryChoice::Kind;
    std::vector<CountryChoice> list{{.kind = Kind::none, .code = {}, .label = noneLabel}};
    // Four more than the codes: the none label, two dividers and the suggested country. Three
    // codes with one of them suggested reserve 7 and use 6.
    list.reserve(sorted.size() + 4);
    if (suggested) {
        list.push_back({.kind = Kind::divider});
        list.push_back({.kind = Kind::country, .code = *suggested, .label = label(*suggested)});
    }
    list.push_back({.kind = Kind::divider});
    for (const std::string& code : sorted) {
        // An absent suggestion equals no code, so nothing is skipped then.
        if (code != suggested) {
            list.push_back({.kind = Kind::country, .code = code, .label = label(code)});
        }
    }
    return list;
}

CountryPicker::CountryPicker(QString title, QString noneLabel, QWidget* parent)
    : QComboBox(parent), title_(std::move(title)) {
    setAccessibleName(title_);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setMaxVisibleItems(20);
    const auto list = choices(noneLabel.toStdString(), CountryNames::suggested(), CountryNames::sorted(),
                              [](const std::string& code) { return CountryNames::label(code); });
    for (const CountryChoice& choice : list) {
        if (choice.kind == CountryChoice::Kind::divider) {
            insertSeparator(count());
        } else {
            addItem(qs(choice.label), qs(choice.code));
        }
    }
    // Connected after filling, since the first item added already changes the current index.
    // Later, setSelection() emits selectionChanged too, if it moves the index.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit selectionChanged(selection()); });
}

std::string CountryPicker::selection() const {
    return currentData().toString().toStdString();
}

void CountryPicker::setSelection(const std::string& code) {
    const int found = code.empty() ? 0 : findData(qs(code));
    setCurrentIndex(found < 0 ? 0 : found);
}

} // namespace velmorin
