#include "app/encryption/new_device_banner.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/devices_sheet.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/session/models/account.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {

NewDeviceBanner::NewDeviceBanner(Account& account, const QString& text, QWidget* parent)
    : QWidget(parent), account_(account) {
    setObjectName(QStringLiteral("newDeviceBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto* symbol = new QLabel(this);
    // The accent in a shade that reads on the window's ground: a skin's light surface stays light when
    // the desktop turns dark, where the dark palette's light accent would all but vanish.
    PaletteRules::symbol(*symbol, "laptopcomputer.and.iphone", 16, [](const QPalette& palette) {
        return ColorMath::readableOn(palette.color(QPalette::Link), palette.color(QPalette::Window),
                                     Theme::symbolContrast);
    });
    row->addWidget(symbol, 0, Qt::AlignTop);
    // The notice names a device as its owner named it.
    text_ = SheetLook::outsideLabel(text, OutsideText::Shape::paragraph, TextRole::caption, this);
    text_->setObjectName(QStringLiteral("newDeviceText"));
    row->addWidget(text_, 1, Qt::AlignTop);
    auto* review = new QPushButton(QStringLiteral("Review\u2026"), this);
    review->setObjectName(QStringLiteral("review"));
    TextStyles::give(*review, TextRole::caption);
    connect(review, &QPushButton::clicked, this, &NewDeviceBanner::review);
    row->addWidget(review, 0, Qt::AlignTop);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeBanner"));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(Symbols::icon("xmark", QPalette::WindowText));
    close->setIconSize(QSize(12, 12));
    connect(close, &QToolButton::clicked, this, [this] { account_.setNewDeviceNotice(std::nullopt); });
    row->addWidget(close, 0, Qt::AlignTop);
}

void NewDeviceBanner::setText(const QString& text) {
    PlainByDefault::setCutText(*text_, text, OutsideText::Shape::paragraph,
                               SheetLook::outsideBounds(OutsideText::Shape::paragraph));
}

DevicesSheet* NewDeviceBanner::sheet() const {
    return sheet_;
}

void NewDeviceBanner::review() {
    if (sheet_) {
        return;
    }
    sheet_ = new DevicesSheet(account_, window());
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    // The sheet, not the banner, carries the clearing: the banner may be gone by the time it closes.
    Account& account = account_;
    connect(sheet_, &QDialog::finished, sheet_, [&account] { account.setNewDeviceNotice(std::nullopt); });
    sheet_->open();
}

void NewDeviceBanner::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QColor tint = palette().color(QPalette::Link);
    tint.setAlphaF(0.1F);
    painter.fillRect(rect(), tint);
}

} // namespace velmorin
