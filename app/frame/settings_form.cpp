#include "app/frame/settings_form.hpp"

#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmorin {

SettingsFooter::SettingsFooter(const QString& text, QWidget* parent) : WrappingLabel(text, parent) {
    setObjectName("settingsFooter");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    TextStyles::give(*this, TextRole::caption);
    this->setForegroundRole(QPalette::PlaceholderText);
}

SettingsForm::SettingsForm(QWidget* page) : column_(new QVBoxLayout(page)) {
    FaceSizes::hold(*page, {.fixedWidth = width});
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(6);
}

QFormLayout* SettingsForm::section(const QString& header, SettingsFooter* footer) {
    auto* group = new QGroupBox(header);
    group->setObjectName(header);
    auto* rows = new QFormLayout(group);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    column_->addWidget(group);
    if (footer != nullptr) {
        column_->addWidget(footer);
    }
    column_->addSpacing(8);
    return rows;
}

void SettingsForm::addStretch() {
    column_->addStretch(1);
}

void followSetting(QObject* context, UserDefaults& defaults, std::string_view key,
                   std::function<void()> follow) {
    const QString name = qs(key);
    QObject::connect(&defaults, &UserDefaults::changed, context, [name, follow](const QString& changed) {
        if (changed == name) {
            follow();
        }
    });
    follow();
}

QWidget* scrollingPage(QWidget* pane) {
    auto* scroller = new QScrollArea;
    scroller->setWidget(pane);
    // The page follows its own size as fonts and looks arrive later, instead of keeping the size it
    // had when it was made and squeezing its sections.
    scroller->setWidgetResizable(true);
    scroller->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroller->setFrameShape(QFrame::NoFrame);
    // Only up and down: as wide as the page needs, so that the window's least width is its widest page's
    // and no page is cut at its right edge. The scroll area's own least width is a sliver.
    LeastSize::widthOfContents(*scroller);
    // No Tab stop of its own, where its focus would show nowhere: the page scrolls to the control that
    // has the keys.
    scroller->setFocusPolicy(Qt::NoFocus);
    return scroller;
}

void bindFlag(QCheckBox* box, UserDefaults& defaults, std::string_view key, bool fallback) {
    const std::string name(key);
    followSetting(box, defaults, key, [box, &defaults, name, fallback] {
        const QSignalBlocker quiet(box);
        box->setChecked(defaults.flag(name).value_or(fallback));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [&defaults, name](bool on) { defaults.set(name, on); });
}

void bindInteger(QComboBox* picker, UserDefaults& defaults, std::string_view key, int64_t fallback) {
    const std::string name(key);
    followSetting(picker, defaults, key, [picker, &defaults, name, fallback] {
        const QSignalBlocker quiet(picker);
        picker->setCurrentIndex(
            picker->findData(QVariant::fromValue<qlonglong>(defaults.integer(name).value_or(fallback))));
    });
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &defaults, name](int index) {
        defaults.set(name, static_cast<int64_t>(picker->itemData(index).toLongLong()));
    });
}

void bindText(QComboBox* picker, UserDefaults& defaults, std::string_view key, const QString& fallback) {
    const std::string name(key);
    followSetting(picker, defaults, key, [picker, &defaults, name, fallback] {
        const QSignalBlocker quiet(picker);
        const auto stored = defaults.string(name);
        picker->setCurrentIndex(picker->findData(stored ? qs(*stored) : fallback));
    });
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &defaults, name](int index) {
        defaults.set(name, picker->itemData(index).toString().toStdString());
    });
}

} // namespace velmorin
