/*
 * Draws shared gallery items as list rows and a detail view with decision buttons, under a row
 * that picks the approval policy. load() sends two queries, one for the shares and one for the
 * server's settings; the second answer ends in mode_, which showMode() mirrors in the picker.
 * AdminGalleryRules supplies the wording and builds the actions, and the buttons hand those to
 * act() or actWithReason(). The typed reason is kept in reason_, outside the detail view, so it
 * outlasts the widgets.
 */
#include "app/admin/gallery_pane.hpp"

#include "app/admin/admin_list_detail.hpp"
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/gallery_pane_rules.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/connection_status.hpp"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// The address of a share's preview, or nothing when there is none, when strict parsing rejects it,
// or when it has no scheme. A bare path such as "thumbs/1.png" is relative and therefore gives
// nothing.
std::optional<QUrl> previewAddress(const AdminGalleryShare& share) {
    if (!share.preview) {
        return std::nullopt;
    }
    QUrl url(qs(*share.preview), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? std::optional(url) : std::nullopt;
}

const char* placeholderSymbol(const GalleryItem& item) {
    return AdminGalleryRules::isSkin(item) ? "photo" : "music.note";
}

QWidget* rowOf(const AdminGalleryShare& share) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(6, 4, 6, 4);
    line->setSpacing(8);
    line->addWidget(AdminTables::picture(previewAddress(share), PictureFit::fit,
                                         placeholderSymbol(share.item), QSize(64, 40), 4));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = AdminLook::inRow(AdminLook::text(Sentence::outside(share.item.name)));
    name->setObjectName("name");
    // Bold goes on a copy of the label's own font, so its face and size stay as they were. Only
    // shares still waiting for a decision stand out this way.
    QFont weight = name->font();
    weight.setBold(AdminGalleryRules::isWaiting(share.item));
    name->setFont(weight);
    column->addWidget(name);
    column->addWidget(AdminLook::inRow(AdminLook::caption(AdminGalleryRules::rowCaption(share.item))));
    // The text column takes the spare width, which pushes the badge to the row's far end.
    line->addLayout(column, 1);
    const AdminGalleryRules::Badge badge = AdminGalleryRules::badge(share);
    line->addWidget(AdminTables::badgeView(badge.text, badge.ink));
    return widget;
}

} // namespace

// The base class is built first and takes models as an argument; only afterwards is models moved
// into models_. Moving it earlier would hand the base an emptied value.
AdminGalleryPane::AdminGalleryPane(AdminModels models, std::function<void(const std::string&)> showMember,
                                   QWidget* parent)
    : AdminListPane(
          {.name = "galleryPane", .acts = Acts::withPassword}, models, &AdminData::gallery,
          [](const AdminGalleryShare& share) { return share.id(); },
          new AdminListDetail(
              QStringLiteral("shares"),
              {QStringLiteral("nothingShared"), "paintpalette", QStringLiteral("Nothing Shared"),
               QStringLiteral("Skins and sound packs members share to the gallery show up here.")},
              {QStringLiteral("selectShare"), "paintpalette", QStringLiteral("Select a Share"), {}}),
          parent),
      models_(std::move(models)), showMember_(std::move(showMember)) {
    policyRow_ = new QWidget;
    auto* policyLine = new QHBoxLayout(policyRow_);
    policyLine->setContentsMargins(8, 8, 8, 8);
    policyLine->addWidget(new QLabel(QStringLiteral("Gallery shares wait for an operator's approval")));
    policy_ = new QComboBox;
    policy_->setObjectName("policy");
    for (const AdminGalleryRules::Choice& choice : AdminGalleryRules::policyChoices()) {
        policy_->addItem(qs(choice.text), qs(choice.word));
    }
    policy_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires for the operator's own choice and not for setCurrentIndex(), so showMode()
    // can put the old entry back without sending another action.
    connect(policy_, &QComboBox::activated, this, [this](int index) {
        const std::string word = policy_->itemData(index).toString().toStdString();
        // The picker goes on showing the server's policy until a reload brings the new one.
        showMode();
        act(AdminGalleryRules::policy(word));
    });
    policyLine->addWidget(policy_);
    policyLine->addStretch(1);
    // Hidden until showMode() runs with a known mode, so the picker doesn't show a policy that the
    // server hasn't confirmed.
    policyRow_->setVisible(false);
    paneColumn().addWidget(policyRow_);
    // Comes last: an answer to load() leads to showMode(), which dereferences policyRow_ and
    // policy_, so both must exist before the pane starts.
    start();
}

AdminGalleryPane::~AdminGalleryPane() = default;

// Extends the base class's load with a query for the server's settings, whose answer goes to
// serverAnswered() alone. The list therefore doesn't depend on the policy having arrived, nor the
// policy on the list.
void AdminGalleryPane::load() {
    AdminListPane::load();
    loader().load(AdminQuery{.kind = std::string(AdminQueryKind::server)},
                  [this](const Answer<AdminData>& answer) { serverAnswered(answer); });
}

AdminQuery AdminGalleryPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::gallery)};
}

void AdminGalleryPane::serverAnswered(const Answer<AdminData>& answer) {
    const auto* data = std::get_if<AdminData>(&answer);
    // A failed answer, an answer without a server record and a server record without a mode all
    // clear mode_. An earlier mode isn't kept after a failure, so showMode() hides the row.
    mode_ = data != nullptr && data->server ? data->server->galleryApprovalMode : std::nullopt;
    showMode();
}

// Sets the picker from mode_ alone. A mode that is present but not among the choices leaves the
// row visible with index -1, which selects no entry.
void AdminGalleryPane::showMode() {
    policyRow_->setVisible(mode_.has_value());
    const std::optional<std::size_t> index = AdminGalleryRules::policyIndex(mode_);
    policy_->setCurrentIndex(index ? static_cast<int>(*index) : -1);
}

QWidget* AdminGalleryPane::rowView(const AdminGalleryShare& share) {
    return rowOf(share);
}

// Builds the whole detail view for one share, from top to bottom; optional lines are added only
// when their rule returns a text. The button handlers copy what they need from the share, because
// they run after this call has returned and the reference may no longer be valid.
QWidget* AdminGalleryPane::detail(const AdminGalleryShare& share) {
    QVBoxLayout* column = nullptr;
    QWidget* scroll = AdminTables::detailScroll(QStringLiteral("shareDetail"), 12, &column);
    column->addWidget(AdminTables::picture(previewAddress(share), PictureFit::fit,
                                           placeholderSymbol(share.item), QSize(340, 255), 6),
                      0, Qt::AlignHCenter);

    // The facts wrap onto another line where the column is narrow, rather than widen it.
    auto* factsBox = new QWidget;
    auto* facts = new FlowLayout(8, factsBox);
    facts->setContentsMargins(0, 0, 0, 0);
    const AdminGalleryRules::Badge badge = AdminGalleryRules::badge(share);
    facts->addWidget(AdminTables::badgeView(badge.text, badge.ink));
    QLabel* bytes = AdminLook::text(AdminGalleryRules::bytesText(share.item));
    bytes->setObjectName("bytes");
    bytes->setForegroundRole(QPalette::PlaceholderText);
    facts->addWidget(bytes);
    QPushButton* view = AdminTables::linkButton(AdminGalleryRules::viewTitle(share.item), "viewSharer");
    // Captured by value as decimal text, the form in which showMember_ takes a member.
    const std::string number = AdminTexts::decimal(share.sharerNumber);
    connect(view, &QPushButton::clicked, this, [this, number] { showMember_(number); });
    facts->addWidget(view);
    column->addWidget(factsBox);

    // Generic because the rules return both Sentence and std::string. It returns the label so that
    // the caller can restyle it, as the reports line does.
    const auto line = [column](const auto& text, const char* name) {
        QLabel* label = AdminLook::text(text);
        label->setObjectName(QString::fromLatin1(name));
        column->addWidget(label);
        return label;
    };
    line(AdminGalleryRules::description(share.item), "description");
    line(AdminGalleryRules::getsLine(share.item), "gets");
    if (const auto reports = AdminGalleryRules::reportsLine(share)) {
        AdminLook::makeDestructive(*line(*reports, "reports"));
    }
    if (const auto why = AdminGalleryRules::why(share.item)) {
        line(*why, "why");
    }
    if (const auto decided = AdminGalleryRules::decidedBy(share)) {
        QLabel* label = AdminLook::caption(*decided);
        label->setObjectName("decidedBy");
        column->addWidget(label);
    }
    if (const auto link = AdminGalleryRules::galleryLink(models_.connection.serverHost(), share)) {
        QPushButton* page = AdminTables::linkButton("Its page in the gallery", "galleryLink");
        page->setToolTip(*link);
        // The handler holds its own QUrl, since link ends with this block while the button lives
        // on.
        const QUrl address(*link);
        connect(page, &QPushButton::clicked, this,
                [this, address] { DesktopCalls::openPage(address, this); });
        column->addWidget(page, 0, Qt::AlignLeft);
    }
    const AdminGalleryRules::Decision decision = AdminGalleryRules::decision(share.item);
    // A share that was turned down or taken down has nothing left to decide, so it gets no box.
    if (decision != AdminGalleryRules::Decision::none) {
        auto* box = new QGroupBox;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setSpacing(8);
        // Starts with the text kept in reason_, so a reason being typed isn't lost when the view
        // is made again. The handler below is connected after this initial text is set, and from
        // then on writes each edit back.
        auto* reason = new QLineEdit(qs(reason_));
        reason->setObjectName("reason");
        reason->setPlaceholderText(QStringLiteral("Reason (told to whoever shared it)"));
        connect(reason, &QLineEdit::textChanged, this,
                [this](const QString& text) { reason_ = text.toStdString(); });
        boxColumn->addWidget(reason);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // Copied so that a click acts on the share this view was built for. The reason isn't
        // copied: the handlers read reason_ when clicked and so send its latest text.
        const AdminGalleryShare chosen = share;
        if (decision == AdminGalleryRules::Decision::waiting) {
            QPushButton* turnDown =
                AdminTables::destructive(QStringLiteral("Turn Down"), QStringLiteral("turnDown"));
            connect(turnDown, &QPushButton::clicked, this,
                    [this, chosen] { actWithReason(AdminGalleryRules::reject(chosen, reason_)); });
            buttons->addWidget(turnDown);
            QPushButton* approve = AdminTables::approveButton(*reason);
            // Approval goes through act() and carries no reason, even if one was typed; only
            // turning down and taking down send it.
            connect(approve, &QPushButton::clicked, this,
                    [this, chosen] { act(AdminGalleryRules::approve(chosen)); });
            buttons->addWidget(approve);
        } else {
            // This branch is for published shares only, as waiting ones took the branch above and
            // decided ones never enter the box.
            QPushButton* takeDown = AdminTables::destructive(QStringLiteral("Take Down from Every Locker"),
                                                             QStringLiteral("takeDown"));
            takeDown->setToolTip(QStringLiteral(
                "Out of the gallery and out of everyone's locker, and it can't be shared again"));
            connect(takeDown, &QPushButton::clicked, this,
                    [this, chosen] { actWithReason(AdminGalleryRules::takeDown(chosen, reason_)); });
            buttons->addWidget(takeDown);
        }
        boxColumn->addLayout(buttons);
        column->addWidget(box);
    }
    // Stands outside the decision box, so it is there also for a share with nothing to decide.
    column->addWidget(new AdminResult(runner(), {}, SecretClipboard::shared()));
    column->addStretch(1);
    return scroll;
}

} // namespace velmorin
