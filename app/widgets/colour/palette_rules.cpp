#include "app/widgets/colour/palette_rules.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::PaletteRules {

namespace {

QColor named(Ink ink, const QPalette& palette) {
    switch (ink) {
    case Ink::secondary:
        // The look's secondary role, made to read on the lists' base as on the window.
        return palette.color(QPalette::PlaceholderText);
    case Ink::destructive:
        return Theme::destructive(palette);
    case Ink::green:
        return Theme::green(palette);
    case Ink::orange:
        return Theme::orange(palette);
    case Ink::link:
        return palette.color(QPalette::Link);
    }
    return palette.color(QPalette::Text);
}

} // namespace

QColor color(Ink ink, const QPalette& palette) {
    // An item's text stands on its view's base, which a skin's window ink around it need not read on
    // (a skin's dark ink on a dark desktop's list): brought to read there.
    return ColorMath::readableOn(named(ink, palette), palette.color(QPalette::Base));
}

QColor secondary(const QPalette& around) {
    return around.color(QPalette::PlaceholderText);
}

bool isOwn(const QPalette& palette, QPalette::ColorGroup group, QPalette::ColorRole role) {
    const int bit =
        static_cast<int>(role) + static_cast<int>(QPalette::NColorRoles) * static_cast<int>(group);
    return (palette.resolveMask() & (QPalette::ResolveMask(1) << bit)) != 0;
}

QColor tinted(const QPalette& around, const QColor& tint, double amount) {
    const QColor ground = around.color(QPalette::Window);
    return ColorMath::mix(ground, tint, amount);
}

namespace {

constexpr const char* fadedProperty = "paletteFaded";

// The inks a faded list lays over its ground. A button's face is not the list's ground: its words stay.
constexpr std::array<QPalette::ColorRole, 4> fadedInks{QPalette::WindowText, QPalette::Text,
                                                       QPalette::PlaceholderText, QPalette::Link};

// How much of an ink a faded list keeps over its ground, as the list drawn at half strength would.
constexpr double fadedStrength = 0.5;

// A faded ink reads as the smallest text needs as drawn: the widgets that take it from around them may be
// any size.
double fadedMinimum() {
    QFont small = QApplication::font();
    small.setPixelSize(10);
    return Theme::drawnContrastFor(small);
}

bool isFadedInk(QPalette::ColorRole role) {
    return std::find(fadedInks.begin(), fadedInks.end(), role) != fadedInks.end();
}

// The roles a control's words are drawn in. A rule given for every group (a destructive button's red,
// a link's colour, a status's ink) says how the words look while the control can be used; once it
// can't, they take the look's disabled words for that role, as every other control's do, measured
// where the look is made on what they stand on. So no role a window gives keeps a disabled control
// looking usable.
constexpr std::array<QPalette::ColorRole, 3> wordInks{QPalette::WindowText, QPalette::Text,
                                                      QPalette::ButtonText};

bool isWordInk(QPalette::ColorRole role) {
    return std::find(wordInks.begin(), wordInks.end(), role) != wordInks.end();
}

std::optional<QColor> fadedGroundOf(const QWidget* widget);

QPalette surroundings(const QWidget& widget) {
    const QWidget* around = widget.isWindow() ? nullptr : widget.parentWidget();
    return around != nullptr ? around->palette() : QApplication::palette(&widget);
}

// Every rule given for one widget, applied together whenever its palette or its surroundings' change.
// The widget hears of a new look after it has taken it (the change goes from a window to its
// children), so the rules run before anything is painted: nothing has to wait for them.
class Keeper : public QObject {
public:
    static Keeper& of(QWidget& widget) {
        return keptChild<Keeper>(widget, [&widget] { return new Keeper(widget); });
    }

    void setRole(QPalette::ColorGroup group, QPalette::ColorRole role, Rule rule) {
        const auto same = std::find_if(roles_.begin(), roles_.end(), [&](const Given& given) {
            return given.group == group && given.role == role;
        });
        if (same != roles_.end()) {
            same->rule = std::move(rule);
        } else {
            roles_.push_back({group, role, std::move(rule)});
        }
    }

    // A rule that follows the surroundings, for a role no rule gives yet: a faded list's viewport
    // holds each ink of its own, so that it can be faded.
    void keep(QPalette::ColorRole role) {
        const bool given = std::any_of(roles_.begin(), roles_.end(),
                                       [role](const Given& given) { return given.role == role; });
        if (!given) {
            roles_.push_back(
                {QPalette::All, role, [role](const QPalette& around) { return around.color(role); }});
        }
    }

    void setDraw(Draw draw) {
        draw_ = std::move(draw);
        drawn_.reset();
    }

    void setItems() { items_ = true; }

    void setFadedGround(Rule ground) { fadedGround_ = std::move(ground); }
    std::optional<QColor> fadedGround() const {
        return fadedGround_ ? std::optional(fadedGround_(widget_.palette())) : std::nullopt;
    }

    void setRounded(double radius, Rule rule) {
        rounded_ = std::move(rule);
        radius_ = radius;
        widget_.update();
    }

    void apply() {
        if (applying_) {
            return;
        }
        applying_ = true;
        applyRoles();
        applyPicture();
        applyItems();
        applying_ = false;
    }

    // Items added or changed later take their ink as they arrive.
    void watchModel(QAbstractItemModel* model) {
        if (model == model_) {
            return;
        }
        if (model_ != nullptr) {
            model_->disconnect(this);
        }
        model_ = model;
        if (model == nullptr) {
            return;
        }
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) { inkRows(parent, first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    if (roles.isEmpty() || roles.contains(itemInkRole)) {
                        for (int row = from.row(); row <= to.row(); ++row) {
                            for (int column = from.column(); column <= to.column(); ++column) {
                                inkItem(model_->index(row, column, from.parent()));
                            }
                        }
                    }
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { applyItems(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &widget_ && type == QEvent::Paint && rounded_) {
            paintRounded();
        } else if (watched == &widget_ && type == QEvent::ParentChange) {
            watchParent();
            apply();
        } else if (type == QEvent::PaletteChange) {
            apply();
        }
        return false;
    }

private:
    explicit Keeper(QWidget& widget) : QObject(&widget), widget_(widget) {
        widget.installEventFilter(this);
        watchParent();
        // A skin or a colorway changes colours no palette carries.
        connect(&LookSource::shared(), &LookSource::changed, this, &Keeper::apply);
    }

    // A widget that sets every role it shows hears of no change of its surroundings; its parent does.
    void watchParent() {
        if (parent_ != nullptr) {
            parent_->removeEventFilter(this);
        }
        parent_ = widget_.isWindow() ? nullptr : widget_.parentWidget();
        if (parent_ != nullptr) {
            parent_->installEventFilter(this);
        }
    }

    void applyRoles() {
        if (roles_.empty()) {
            return;
        }
        const QPalette around = surroundings(widget_);
        QPalette palette = widget_.palette();
        // Only the roles set on the widget are its own; the rest go on following its surroundings.
        if (!widget_.testAttribute(Qt::WA_SetPalette)) {
            palette.setResolveMask(0);
        }
        bool changed = false;
        std::vector<QColor> made;
        made.reserve(roles_.size());
        for (const Given& given : roles_) {
            made.push_back(given.rule(around));
        }
        // Inside a faded list every ink is laid over the list's ground, whatever rule made it, and still
        // reads at what the widget's text needs as drawn.
        const std::optional<QColor> ground = fadedGroundOf(widget_.parentWidget());
        const double minimum = fadedMinimum();
        for (std::size_t index = 0; index < roles_.size(); ++index) {
            const Given& given = roles_[index];
            const bool fades = ground && isFadedInk(given.role);
            for (const QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                if (given.group != QPalette::All && given.group != group) {
                    continue;
                }
                const bool disabledForm =
                    given.group == QPalette::All && group == QPalette::Disabled && isWordInk(given.role);
                if (disabledForm && givenFor(QPalette::Disabled, given.role)) {
                    continue;
                }
                const QColor shown = disabledForm
                                         ? around.color(QPalette::Disabled, disabledWordsOf(given.role))
                                         : made[index];
                const QColor wanted =
                    fades ? ColorMath::faded(shown, *ground, fadedStrength, minimum) : shown;
                if (palette.color(group, given.role) != wanted || !isOwn(palette, group, given.role)) {
                    palette.setColor(group, given.role, wanted);
                    changed = true;
                }
            }
        }
        if (changed) {
            widget_.setPalette(palette);
        }
    }

    // The role whose disabled words a role of the widget's takes: a flat button's words stand on the
    // window, not on a face, and are measured there.
    QPalette::ColorRole disabledWordsOf(QPalette::ColorRole role) const {
        const auto* push = qobject_cast<const QPushButton*>(&widget_);
        const auto* tool = qobject_cast<const QToolButton*>(&widget_);
        const bool flat = (push != nullptr && push->isFlat()) || (tool != nullptr && tool->autoRaise());
        return role == QPalette::ButtonText && flat ? QPalette::WindowText : role;
    }

    // Whether a rule gives the role for that group alone: it holds over one given for every group.
    bool givenFor(QPalette::ColorGroup group, QPalette::ColorRole role) const {
        return std::any_of(roles_.begin(), roles_.end(),
                           [&](const Given& given) { return given.group == group && given.role == role; });
    }

    void applyPicture() {
        auto* label = qobject_cast<QLabel*>(&widget_);
        if (!draw_ || label == nullptr) {
            return;
        }
        const QPalette palette = label->palette();
        // Drawing again for an unchanged palette and look would only send the label round another
        // layout; a skin put on under the same palette draws it again.
        const void* skin = LookSource::shared().look().skin.get();
        if (drawn_ && palette == *drawn_ && skin == drawnSkin_) {
            return;
        }
        drawn_ = palette;
        drawnSkin_ = skin;
        label->setPixmap(draw_(palette));
    }

    // Before the widget draws itself, so that its text lies on the ground.
    void paintRounded() {
        const QColor fill = rounded_(surroundings(widget_));
        if (fill.alpha() == 0) {
            return;
        }
        QPainter painter(&widget_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(widget_.rect()), radius_, radius_);
    }

    void applyItems() {
        if (!items_) {
            return;
        }
        auto* view = qobject_cast<QAbstractItemView*>(&widget_);
        watchModel(view != nullptr ? view->model() : nullptr);
        if (model_ != nullptr) {
            inkRows({}, 0, model_->rowCount() - 1);
        }
    }

    void inkRows(const QModelIndex& parent, int first, int last) {
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < model_->columnCount(parent); ++column) {
                const QModelIndex index = model_->index(row, column, parent);
                inkItem(index);
                if (column == 0 && model_->hasChildren(index)) {
                    inkRows(index, 0, model_->rowCount(index) - 1);
                }
            }
        }
    }

    void inkItem(const QModelIndex& index) {
        const QVariant carried = index.data(itemInkRole);
        if (!carried.isValid()) {
            return;
        }
        const QColor wanted = color(static_cast<Ink>(carried.toInt()), widget_.palette());
        if (index.data(Qt::ForegroundRole).value<QBrush>().color() != wanted) {
            model_->setData(index, QBrush(wanted), Qt::ForegroundRole);
        }
    }

    struct Given {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        Rule rule;
    };

    QWidget& widget_;
    QPointer<QWidget> parent_;
    std::vector<Given> roles_;
    Draw draw_;
    std::optional<QPalette> drawn_;
    const void* drawnSkin_ = nullptr;
    bool items_ = false;
    Rule rounded_;
    Rule fadedGround_;
    double radius_ = 0;
    QPointer<QAbstractItemModel> model_;
    bool applying_ = false;
};

void giveRoles(QWidget& widget, QPalette::ColorGroup group, std::initializer_list<QPalette::ColorRole> roles,
               const Rule& rule) {
    Keeper& keeper = Keeper::of(widget);
    for (const QPalette::ColorRole role : roles) {
        keeper.setRole(group, role, rule);
    }
    keeper.apply();
}

void applyWithin(QWidget& widget) {
    for (QObject* child : widget.findChildren<QObject*>()) {
        if (auto* keeper = dynamic_cast<Keeper*>(child)) {
            keeper->apply();
        }
    }
}

void markIn(QAbstractItemView* view) {
    if (view != nullptr) {
        follow(*view);
    }
}

} // namespace

void ink(QWidget& widget, Rule rule) {
    giveRoles(widget, QPalette::All, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, rule);
}

void role(QWidget& widget, QPalette::ColorRole role, Rule rule) {
    giveRoles(widget, QPalette::All, {role}, rule);
}

void role(QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, Rule rule) {
    giveRoles(widget, group, {role}, rule);
}

void ground(QWidget& widget, Rule rule) {
    widget.setAutoFillBackground(true);
    giveRoles(widget, QPalette::All, {QPalette::Window}, rule);
}

void rounded(QWidget& widget, double radius, Rule rule) {
    Keeper::of(widget).setRounded(radius, std::move(rule));
}

void picture(QLabel& label, Draw draw) {
    Keeper& keeper = Keeper::of(label);
    keeper.setDraw(std::move(draw));
    keeper.apply();
}

void symbol(QLabel& label, std::string_view name, int size, Rule rule) {
    label.setProperty(symbolProperty, qs(name));
    picture(label, [&label, name = std::string(name), size, rule = std::move(rule)](const QPalette& palette) {
        // Drawn at twice the density at least, so that it stays sharp on a 2× screen.
        return Symbols::pixmap(name, size, rule(palette), std::max(2.0, label.devicePixelRatioF()));
    });
}

void symbol(QLabel& label, std::string_view name, int size, QPalette::ColorRole role) {
    symbol(label, name, size, [role](const QPalette& palette) { return palette.color(role); });
}

namespace {

// The ground of the faded list the widget is in, as its palette makes it now; nothing outside one.
std::optional<QColor> fadedGroundOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(fadedProperty).toBool()) {
            return Keeper::of(const_cast<QWidget&>(*widget)).fadedGround();
        }
    }
    return std::nullopt;
}

} // namespace

void fade(QAbstractScrollArea& view, bool faded, Rule ground) {
    Keeper::of(view).setFadedGround(std::move(ground));
    if (view.property(fadedProperty).toBool() == faded) {
        return;
    }
    view.setProperty(fadedProperty, faded);
    QWidget& viewport = *view.viewport();
    Keeper& keeper = Keeper::of(viewport);
    for (const QPalette::ColorRole ink : fadedInks) {
        keeper.keep(ink);
    }
    // Every rule in the viewport, a row's own widget's too, fades or comes back now, before the next paint.
    keeper.apply();
    applyWithin(viewport);
    viewport.update();
}

bool isFaded(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(fadedProperty).toBool()) {
            return true;
        }
    }
    return false;
}

QColor inkIn(const QWidget* widget, const QColor& ink, const QColor& ground, double minimum) {
    // An ink picked for the list's paper may not read on the ground it lands on (a skin's selection
    // under an away buddy's orange note): it is raised to the minimum there, faded or not.
    const QColor drawn = isFaded(widget) ? ColorMath::faded(ink, ground, fadedStrength, minimum) : ink;
    return ColorMath::readableOn(drawn, ground, minimum);
}

double pictureOpacityIn(const QWidget* widget) {
    return isFaded(widget) ? fadedPictures : 1.0;
}

void follow(QAbstractItemView& view) {
    Keeper& keeper = Keeper::of(view);
    keeper.setItems();
    keeper.apply();
}

void mark(QListWidgetItem& item, Ink ink) {
    item.setData(itemInkRole, static_cast<int>(ink));
    markIn(item.listWidget());
}

void mark(QTreeWidgetItem& item, int column, Ink ink) {
    item.setData(column, itemInkRole, static_cast<int>(ink));
    markIn(item.treeWidget());
}

void mark(QTableWidgetItem& item, Ink ink) {
    item.setData(itemInkRole, static_cast<int>(ink));
    markIn(item.tableWidget());
}

RowInks rowInks(const QStyleOptionViewItem& option) {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    return {.text = text, .secondary = selected ? text : color(Ink::secondary, option.palette)};
}

namespace {

void inkRow(QListWidget& list, QListWidgetItem& item) {
    QWidget* row = list.itemWidget(&item);
    if (row == nullptr) {
        return;
    }
    const bool selected = item.isSelected();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::PlaceholderText}) {
        giveRoles(*row, QPalette::All, {role}, [selected, role](const QPalette& around) {
            return around.color(selected ? QPalette::HighlightedText : role);
        });
    }
}

void inkAllRows(QListWidget& list) {
    for (int index = 0; index < list.count(); ++index) {
        inkRow(list, *list.item(index));
    }
}

// The list re-inks its rows whenever the selection changes, once set up.
void followSelection(QListWidget& list) {
    static constexpr const char* followed = "paletteRulesSelectedRows";
    if (!list.property(followed).toBool()) {
        list.setProperty(followed, true);
        QObject::connect(&list, &QListWidget::itemSelectionChanged, &list, [&list] { inkAllRows(list); });
    }
}

} // namespace

void inkSelectedRows(QListWidget& list) {
    followSelection(list);
    inkAllRows(list);
}

void inkSelectedRow(QListWidget& list, QListWidgetItem& item) {
    followSelection(list);
    inkRow(list, item);
}

} // namespace velmorin::PaletteRules
