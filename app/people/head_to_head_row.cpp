/*
 * Fills a profile's area with one line per app, taken from the records against the named member.
 * The first show event calls load, which asks Apps for the records; the answer goes to
 * showRecords, which keeps it in records_, rebuilds all rows and emits loaded. The row's text and
 * help come from HeadToHead::row, which gets app names and emoji through two lookups into Apps.
 */
#include "app/people/head_to_head_row.hpp"

#include "app/people/head_to_head.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmorin {

namespace {} // namespace

HeadToHeadRow::HeadToHeadRow(Apps& apps, std::string name, QWidget* parent)
    : QWidget(parent), apps_(apps), name_(std::move(name)), rows_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("headToHead"));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
}

void HeadToHeadRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!requested_) {
        load();
    }
}

void HeadToHeadRow::load() {
    // Set before asking, so that a second show event doesn't ask again while the answer is still
    // on its way. Nothing here sets it back: a later refresh takes a direct call to load.
    requested_ = true;
    QPointer<HeadToHeadRow> self(this);
    // The answer may come after the profile has closed.
    apps_.appRecords(name_, [self](const std::vector<AppRecords>& records) {
        if (self != nullptr) {
            self->showRecords(records);
        }
    });
}

void HeadToHeadRow::showRecords(std::vector<AppRecords> records) {
    records_ = std::move(records);
    // takeAt hands over the layout item alone, so its widget is deleted too, and first, while the
    // item can still be asked for it.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto appName = [this](std::string_view id) -> std::optional<std::string> {
        const AppInfo* app = apps_.app(id);
        return app != nullptr ? std::optional(OutsideText::bytes(app->name)) : std::nullopt;
    };
    const auto emoji = [this](std::string_view app, std::string_view game) {
        return apps_.gameEmoji(app, game);
    };
    for (const AppRecords& app : records_) {
        const HeadToHead::Line line = HeadToHead::row(app, name_, appName, emoji);
        // Made without a parent: adding it to rows_ below makes this widget its owner.
        auto* row = new QWidget;
        row->setObjectName(qs(app.app));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* trophy = new QLabel;
        PaletteRules::symbol(*trophy, "trophy", 13, QPalette::WindowText);
        layout->addWidget(trophy, 0, Qt::AlignTop);
        auto* title = new WrappingLabel;
        title->setObjectName(QStringLiteral("title"));
        title->setTextFormat(Qt::PlainText);
        PlainByDefault::setMixedText(*title, line.text);
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(title, 1);
        row->setToolTip(OutsideText::shownSentence(line.help));
        rows_->addWidget(row);
    }
    // Sent after each rebuild, also when the answer held no records and no row was made.
    emit loaded();
}

} // namespace velmorin
