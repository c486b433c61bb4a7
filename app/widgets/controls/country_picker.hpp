#pragma once
// The picker of a country, or none, as a two-letter code: the none label first, then the country
// the member's region suggests, then every country by its name in the member's language. The caller
// shows the title as the field's label (or not at all) and saves or searches with the selection.
#include <QComboBox>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct CountryChoice {
    enum class Kind { none, divider, country };
    Kind kind = Kind::none;
    // Empty for none and for a divider.
    std::string code;
    std::string label;

    bool operator==(const CountryChoice&) const = default;
};

class CountryPicker : public QComboBox {
    Q_OBJECT

public:
    using Label = std::function<std::string(const std::string& code)>;

    CountryPicker(QString title, QString noneLabel, QWidget* parent = nullptr);

    // The none label; a divider and the suggested country when there is one; a divider; every other
    // country of `sorted`, each shown by its label.
    static std::vector<CountryChoice> choices(const std::string& noneLabel,
                                              const std::optional<std::string>& suggested,
                                              const std::vector<std::string>& sorted, const Label& label);

    const QString& title() const { return title_; }
    // The chosen code, or empty for none.
    std::string selection() const;
    // A code the picker doesn't list shows as none.
    void setSelection(const std::string& code);

signals:
    void selectionChanged(const std::string& code);

private:
    QString title_;
};

} // namespace velmorin
