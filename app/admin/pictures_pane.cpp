/*
 * Builds the widgets of the pictures pane on top of a base pane that holds the items. Loaded data
 * arrives in take(), which keeps the waiting apps; refill() then makes the banners from them
 * before the base refills its own part. rowView() and detail() each build a new widget for one
 * upload, with wording and choices taken from AdminPicturesRules. Clicks leave through act(),
 * actWithReason(), showMember_ or models_.openApp. The reason being typed lives in reason_,
 * outside the detail's widgets.
 */
#include "app/admin/pictures_pane.hpp"

#include "app/admin/admin_list_detail.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/pictures_pane_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmorin {
namespace {

std::string mediaId(const AdminMedia& media) {
    return media.info.id;
}

AdminListDetail* mediaList() {
    // Two placeholders go to the list and detail: this one for no uploads at all, and the one
    // below for no upload selected.
    const AdminListDetail::Empty none{QStringLiteral("noPictures"), "photo", QStringLiteral("No Pictures"),
                                      QStringLiteral("Room backdrops people upload show up here.")};
    return new AdminListDetail(
        QStringLiteral("media"), none,
        {QStringLiteral("selectPicture"), "photo.on.rectangle", QStringLiteral("Select a Picture"), {}});
}

QWidget* rowOf(const AdminMedia& media) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(6, 4, 6, 4);
    line->setSpacing(8);
    // A prop is fitted inside the 64 by 40 thumbnail, while an icon or backdrop fills it.
    const PictureFit fit = AdminPicturesRules::isProp(media.info) ? PictureFit::fit : PictureFit::fill;
    line->addWidget(
        AdminTables::picture(AdminPicturesRules::address(media.info), fit, "photo", QSize(64, 40), 4));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* owner = AdminLook::inRow(AdminLook::text(Sentence::outside(media.owner)));
    owner->setObjectName("owner");
    QFont weight = owner->font();
    // Bold marks an upload that still waits for a decision, as the "Waiting" badge does.
    weight.setBold(AdminPicturesRules::isPending(media.info));
    owner->setFont(weight);
    column->addWidget(owner);
    const std::string uploaded = TimeTexts::dateTime(media.uploadedAt).toStdString();
    // The dot is joined on together with the time, so an upload whose time gives no text shows its
    // kind alone, with no separator left hanging.
    column->addWidget(AdminLook::caption(AdminPicturesRules::kindWord(media.info) +
                                         (uploaded.empty() ? std::string() : " \u00B7 " + uploaded)));
    line->addLayout(column, 1);
    const AdminPicturesRules::Badge badge = AdminPicturesRules::badge(media.info);
    line->addWidget(AdminTables::badgeView(badge.text, badge.ink));
    return widget;
}

} // namespace

// The base is initialised before the members, so it is given models while that is still whole; the
// move into models_ comes after. mediaId is how the base gets an upload's id.
AdminPicturesPane::AdminPicturesPane(AdminModels models, std::function<void(const std::string&)> showMember,
                                     QWidget* parent)
    : AdminListPane({.name = "picturesPane", .acts = Acts::yes}, models, &AdminData::media, mediaId,
                    mediaList(), parent),
      models_(std::move(models)), showMember_(std::move(showMember)) {
    banners_ = new QVBoxLayout;
    banners_->setSpacing(0);
    paneColumn().addLayout(banners_);
    // Stays last: fillBanners() uses banners_ unchecked, so the layout must exist before anything
    // can lead to a refill.
    start();
}

AdminPicturesPane::~AdminPicturesPane() = default;

AdminQuery AdminPicturesPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::media)};
}

void AdminPicturesPane::take(const AdminData* data) {
    AdminListPane::take(data);
    // Null data and data without the field both leave an empty list, so banners from an earlier
    // load don't come back at the next refill.
    appsWaiting_ = data != nullptr ? data->appsWaiting.value_or(std::vector<AdminAppWaiting>{})
                                   : std::vector<AdminAppWaiting>{};
}

void AdminPicturesPane::refill() {
    fillBanners();
    AdminListPane::refill();
}

void AdminPicturesPane::fillBanners() {
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // strip is hidden at once because deleteLater() waits for the event loop, and until then the
    // old strip would show along with the new ones. Waiting also keeps a button alive while its
    // click is still being handled.
    while (QLayoutItem* item = banners_->takeAt(0)) {
        if (QWidget* banner = item->widget()) {
            banner->hide();
            banner->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const AdminPicturesRules::Banner& banner : AdminPicturesRules::banners(appsWaiting_)) {
        auto* strip = new QWidget;
        // Numbered by position from zero at each refill: the first strip is "banner0", whichever
        // app it is for.
        strip->setObjectName(QStringLiteral("banner%1").arg(index++));
        PaletteRules::ground(*strip, [](const QPalette& around) {
            return PaletteRules::tinted(around, AdminLook::orange(around), 0.1);
        });
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(8, 8, 8, 8);
        line->addWidget(AdminLook::symbol("photo.on.rectangle.angled", &AdminLook::orange, 16));
        QLabel* text = AdminLook::text(banner.text);
        text->setObjectName("bannerText");
        line->addWidget(text, 1);
        // banners() sets both or neither, so an app without a page gets a strip with text alone.
        if (banner.button && banner.url) {
            auto* review = new QPushButton(PlainText::command(*banner.button));
            review->setObjectName("review");
            // Copied for the click handler, since banner belongs to a list that is gone once the
            // loop ends.
            const std::string id = banner.app;
            const std::string url = *banner.url;
            connect(review, &QPushButton::clicked, this, [this, id, url] {
                // Without an openApp to call, the click does nothing.
                if (models_.openApp) {
                    models_.openApp(id, url);
                }
            });
            line->addWidget(review);
        }
        banners_->addWidget(strip);
    }
}

QWidget* AdminPicturesPane::detail(const AdminMedia& media) {
    // Set by detailScroll() to the layout inside the scroll area; everything below is added to it.
    QVBoxLayout* column = nullptr;
    QWidget* scroll = AdminTables::detailScroll(QStringLiteral("pictureDetail"), 12, &column);

    // The picture in its own proportions: a prop at most 160 wide, other kinds as wide as the column.
    const bool prop = AdminPicturesRules::isProp(media.info);
    const double aspect = AdminPicturesRules::aspect(media.info);
    const int width = prop ? 160 : 340;
    // Height follows from width and aspect: a 1600 by 900 backdrop gives 340 / 1.78, or 191. The
    // floor of 0.01 prevents a division by zero when the recorded width is 0. The clamp keeps
    // extremes usable: 4000 by 100 would come to 9 and becomes 24, and 500 by 2000 would come to
    // 1360 and becomes 360.
    const int height = std::clamp(static_cast<int>(std::lround(width / std::max(aspect, 0.01))), 24, 360);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(AdminTables::picture(AdminPicturesRules::address(media.info), PictureFit::fit,
                                               "photo", QSize(width, height), 6));
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);

    // The facts wrap onto another line where the column is narrow, rather than widen it.
    auto* factsBox = new QWidget;
    auto* facts = new FlowLayout(8, factsBox);
    facts->setContentsMargins(0, 0, 0, 0);
    const AdminPicturesRules::Badge badge = AdminPicturesRules::badge(media.info);
    facts->addWidget(AdminTables::badgeView(badge.text, badge.ink));
    QLabel* size = AdminLook::text(AdminPicturesRules::sizeLine(media.info));
    size->setObjectName("size");
    size->setForegroundRole(QPalette::PlaceholderText);
    facts->addWidget(size);
    QPushButton* view = AdminTables::linkButton(AdminPicturesRules::viewTitle(media), "viewOwner");
    // The member is passed on by number, as decimal text, though the button's title shows the
    // owner's name.
    const std::string number = AdminTexts::decimal(media.ownerNumber);
    connect(view, &QPushButton::clicked, this, [this, number] { showMember_(number); });
    facts->addWidget(view);
    column->addWidget(factsBox);

    QLabel* use = AdminLook::text(AdminPicturesRules::useLine(media));
    use->setObjectName("use");
    column->addWidget(use);
    if (const auto title = AdminPicturesRules::starterTitle(media)) {
        auto* starter = new QPushButton(PlainText::command(*title));
        starter->setObjectName("starter");
        starter->setToolTip(QStringLiteral("The starter box is the props everyone has"));
        // Made now from the same record as the title, so a click does what the button says even if
        // the pane's items have changed since.
        const AdminAction action = AdminPicturesRules::starter(media);
        connect(starter, &QPushButton::clicked, this, [this, action] { act(action); });
        auto* starterRow = new QHBoxLayout;
        starterRow->addWidget(starter);
        starterRow->addStretch(1);
        column->addLayout(starterRow);
    }

    // A rejected upload gets none of this box. A pending one passes this test too, so Approve can
    // sit inside it.
    if (AdminPicturesRules::canTurnDown(media.info)) {
        auto* box = new QGroupBox;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setSpacing(8);
        // Starts from reason_ and writes each change back to it, so a detail built anew for a
        // refill or another selection shows the text reason_ holds instead of an empty field.
        auto* reason = new QLineEdit(qs(reason_));
        reason->setObjectName("reason");
        reason->setPlaceholderText(QStringLiteral("Reason, if turning it down (told to the uploader)"));
        connect(reason, &QLineEdit::textChanged, this,
                [this](const QString& text) { reason_ = text.toStdString(); });
        boxColumn->addWidget(reason);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton* turnDown =
            AdminTables::destructive(QStringLiteral("Turn Down and Remove"), QStringLiteral("turnDown"));
        // A copy, because the handler runs long after this call and must not depend on the
        // reference. The rejection is built at the click, to carry reason_ as it stands then; the
        // approval below has no reason and can be built in advance.
        const AdminMedia chosen = media;
        connect(turnDown, &QPushButton::clicked, this,
                [this, chosen] { actWithReason(AdminPicturesRules::reject(chosen, reason_)); });
        buttons->addWidget(turnDown);
        // An approved upload can still be turned down, but has nothing left to approve.
        if (AdminPicturesRules::isPending(media.info)) {
            QPushButton* approve = AdminTables::approveButton(*reason);
            const AdminAction action = AdminPicturesRules::approve(media);
            connect(approve, &QPushButton::clicked, this, [this, action] { act(action); });
            buttons->addWidget(approve);
        }
        boxColumn->addLayout(buttons);
        column->addWidget(box);
    }
    // Added outside the box, so a rejected upload's detail has a place for results as well.
    column->addWidget(new AdminResult(runner(), {}, SecretClipboard::shared()));
    column->addStretch(1);
    return scroll;
}

QWidget* AdminPicturesPane::rowView(const AdminMedia& media) {
    return rowOf(media);
}

} // namespace velmorin
