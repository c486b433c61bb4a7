/*
 * Turns the current notices into a column of tinted strips and rebuilds the whole column on each
 * change. The constructor connects to the change signal, then fills the column once; each refresh
 * drops the old strips, asks StoreNoticeWords for the list and builds a strip for each entry. A
 * strip's button only dismisses its kind; the strip itself goes when a later refresh rebuilds the
 * column.
 */
#include "app/frame/store_notice_banners.hpp"

#include "app/appearance/theme.hpp"
#include "app/frame/store_notice_words.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

QWidget* strip(StoreNotices& notices, const StoreNoticeWords::Shown& shown) {
    auto* banner = new QWidget;
    banner->setObjectName("storeNotice");
    banner->setAutoFillBackground(true);
    // The window's colour under a tint of orange, light or dark.
    PaletteRules::ground(*banner, [](const QPalette& around) {
        return PaletteRules::tinted(around, Theme::orange(around),
                                    around.color(QPalette::Window).lightness() < 128 ? 0.12 : 0.16);
    });
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* sign = new QLabel;
    PaletteRules::symbol(*sign, "exclamationmark.triangle.fill", 14, &Theme::orange);
    row->addWidget(sign, 0, Qt::AlignTop);
    QLabel* text = SheetLook::wrappingLabel("", TextRole::caption);
    text->setObjectName("storeNoticeText");
    PlainByDefault::setMixedText(*text, shown.text);
    row->addWidget(text, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName("storeNoticeClose");
    TextStyles::give(*close, TextRole::caption);
    // The kind is copied because the entry lives only as long as the refresh that built the strip;
    // the notices are held by reference and must outlive it.
    QObject::connect(close, &QPushButton::clicked, banner,
                     [&notices, kind = shown.kind] { notices.dismiss(kind); });
    row->addWidget(close, 0, Qt::AlignTop);
    return banner;
}

} // namespace

StoreNoticeBanners::StoreNoticeBanners(StoreNotices& notices, QWidget* parent)
    : QWidget(parent), notices_(notices), strips_(new QVBoxLayout(this)) {
    setObjectName("storeNotices");
    strips_->setContentsMargins(0, 0, 0, 0);
    strips_->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Reported from the writers' threads, taken here on the window's.
    connect(&notices_, &StoreNotices::changed, this, &StoreNoticeBanners::refresh, Qt::QueuedConnection);
    refresh();
}

void StoreNoticeBanners::refresh() {
    while (QLayoutItem* item = strips_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding, an old strip would stay
            // visible as a child of this widget beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // The item taken out is the caller's to free, and deleting it leaves its widget alone.
        delete item;
    }
    const auto shown = StoreNoticeWords::shown(notices_);
    for (const auto& notice : shown) {
        strips_->addWidget(strip(notices_, notice));
    }
    setVisible(!shown.empty());
}

} // namespace velmorin
