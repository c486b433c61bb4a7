/*
 * Shows a server's figures and settings to an operator and sends the changes made to them. `take`
 * keeps the loaded data and has the edited texts brought up to date with it; `refill`, which must
 * come after it, builds the whole content anew from both. The editors write what is typed straight
 * into the pane's own strings, so a rebuild starts from the latest text, and `updateButtons` then
 * greys or frees the buttons that send it. Clicks and picks go through `run`, which hands the
 * action to the base pane. The figures come from the server's data by way of AdminServerRules.
 */
#include "app/admin/admin_server_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/colour/rich_text_ink.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/server_pages.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

using AdminTexts::decimal;

// The group takes over the layout and the widgets in it, but has no parent itself until the caller
// adds it to a layout.
QGroupBox* box(const QString& title, QLayout* content) {
    auto* group = new QGroupBox(title);
    // Close to the frame, as the pane's many boxes must fit one screen's height.
    content->setContentsMargins(10, 6, 10, 8);
    group->setLayout(content);
    return group;
}

QVBoxLayout* column(int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

// A count at the end of its row, in the look's face as the name beside it; bold for a total.
enum class Weight { normal, bold };
QLabel* digits(int64_t count, Weight weight = Weight::normal) {
    auto* label = new QLabel(qs(decimal(count)));
    TextStyles::give(*label, TextRole::body,
                     [bold = weight == Weight::bold](QFont& font) { font.setBold(bold); });
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A name, a flexible space and a count, per pair; the empty text when there are none.
Sentence named(const std::string& name) {
    return Sentence::outside(name);
}
// A name that is already a Sentence passes through untouched, so `counts` takes pairs of either
// kind. The reference returned is to the argument and is good only as long as that is.
const Sentence& named(const Sentence& name) {
    return name;
}

// Each row's name is outside text, alone or among the app's words.
template <typename Name>
QLayout* counts(const std::vector<std::pair<Name, int64_t>>& pairs, const std::string& empty, int spacing) {
    QVBoxLayout* list = column(spacing);
    if (pairs.empty()) {
        QLabel* none = AdminLook::text(empty);
        none->setForegroundRole(QPalette::PlaceholderText);
        list->addWidget(none);
    }
    for (const auto& [name, count] : pairs) {
        auto* row = new QHBoxLayout;
        row->addWidget(AdminLook::text(named(name)), 1);
        row->addWidget(digits(count));
        list->addLayout(row);
    }
    // Takes up the spare height, so the rows stay together at the top when the list gets more room
    // than it needs.
    list->addStretch(1);
    return list;
}

// An editor as high as its lines within its bounds: it grows as text is typed, and the pane's stretch
// below, not the editor, takes the room the pane has to spare. Past a screenful of lines it scrolls
// within itself: it holds the whole of what the server sent, which is what a save sends back.
class FittingEditor : public ExactPlainTextEdit {
public:
    // Holds only for an editor without a maximum height of its own; `sizeHint` uses the widget's
    // maximum when one is set.
    static constexpr int mostLines = 20;

    // Without this the layout would go on using the height it asked for before the typing, as
    // nothing else tells it that `sizeHint` has changed.
    FittingEditor() { connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry); }

    // As low as its bounds allow, not the scroll area's usual room for its bars.
    QSize minimumSizeHint() const override {
        return {QPlainTextEdit::minimumSizeHint().width(), minimumHeight()};
    }

    // The height wanted is lines times line spacing plus frame and margins, held within the
    // bounds. With a spacing of 16, 10 for frame and margins, and bounds of 44 and 80: one line
    // wants 26 and gets 44, three want 58 and get it, six want 106 and get 80.
    QSize sizeHint() const override {
        // The plain-text layout counts a document's height in lines.
        const int lines = std::max(1, static_cast<int>(std::ceil(document()->size().height())));
        const int frame = 2 * frameWidth() + static_cast<int>(std::ceil(2 * document()->documentMargin()));
        const int wanted = lines * fontMetrics().lineSpacing() + frame;
        // QWIDGETSIZE_MAX is Qt's mark for no maximum. In that case the limit is counted in lines
        // and so grows with the font: at a spacing of 16 and 10 for the frame it is 330.
        const int highest = maximumHeight() < QWIDGETSIZE_MAX
                                ? maximumHeight()
                                : mostLines * fontMetrics().lineSpacing() + frame;
        // The upper bound is raised to the minimum where it would fall below it, since std::clamp
        // is undefined when its low bound is above its high one.
        return {QPlainTextEdit::sizeHint().width(),
                std::clamp(wanted, minimumHeight(), std::max(minimumHeight(), highest))};
    }
};

// A `maximumHeight` of 0 means no maximum in pixels, which leaves the editor to its limit of
// `mostLines`. The text is set before `boundEditor` connects to the editor, so filling it doesn't
// count as typing.
ExactPlainTextEdit* editor(const std::string& text, const QString& name, int minimumHeight,
                           int maximumHeight) {
    auto* edit = new FittingEditor;
    edit->setObjectName(name);
    edit->setExactText(qs(text));
    FaceSizes::hold(*edit,
                    {.minimumHeight = minimumHeight,
                     .maximumHeight = maximumHeight > 0 ? std::optional(maximumHeight) : std::nullopt});
    return edit;
}

QPushButton* button(const QString& title, const QString& name) {
    auto* made = new QPushButton(title);
    made->setObjectName(name);
    return made;
}

// Why the button of the row above is grey, under it: beside it, it would widen the pane by its words.
QLabel* notYetLine(QVBoxLayout& lines) {
    QLabel* line = GreyReason::line();
    line->setAlignment(Qt::AlignTrailing);
    lines.addWidget(line);
    return line;
}

// Each entry shows the choice's text and carries its value as a string. The callers compare and
// send by that value, never by the text or the position.
QComboBox* picker(const std::vector<AdminServerRules::Choice>& choices, const std::string& value,
                  const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    for (const AdminServerRules::Choice& choice : choices) {
        combo->addItem(qs(choice.text), qs(choice.value));
    }
    // A value that is not among the choices gives -1 here, and the picker then shows no entry as
    // chosen, not a wrong one.
    combo->setCurrentIndex(combo->findData(qs(value)));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

} // namespace

// `editors_` is read from `info_` because `preview` has been moved from by then. Members are
// initialised in the order the class declares them, so `info_` has to stay declared ahead of
// `editors_`.
AdminServerPane::AdminServerPane(AdminModels models, std::optional<AdminServerInfo> preview, QWidget* parent)
    : AdminLoadingPane({.name = "serverPane", .acts = Acts::withPassword}, models, parent), models_(models),
      info_(std::move(preview)), editors_(AdminServerRules::fromPreview(info_)) {
    auto* waiting = new QWidget;
    auto* centred = new QVBoxLayout(waiting);
    centred->setContentsMargins(40, 40, 40, 40);
    centred->addWidget(new BusySpinner(24), 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went as the editors grow would change the width left for the boxes and
    // wrap their texts anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No Tab stop of its own, where its focus would show nowhere: the pane scrolls to the control that
    // has the keys.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The lasting holder inside the scroll area: `refill` swaps the content within it, so the
    // scroll area itself is never rebuilt.
    shown_ = new QWidget;
    shownColumn_ = new QVBoxLayout(shown_);
    shownColumn_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(shown_);
    setBody(scroll, waiting);

    // Draws the preview at once, if there is one, before the load is asked for; without one
    // `refill` returns straight away. It needs `shownColumn_`, so it can't move above the lines
    // that make it. Called from a constructor, it is this class's own `refill` that runs.
    refill();
    load();
}

AdminServerPane::~AdminServerPane() = default;

AdminQuery AdminServerPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::server)};
}

void AdminServerPane::take(const AdminData* data) {
    // Copied before `info_` is replaced: `refreshed` gets the texts as they stand, the server's
    // state from before and the new one.
    const std::optional<AdminServerInfo> old = info_;
    info_ = data != nullptr ? data->server : std::nullopt;
    // Data that is null or has no server part empties `info_` but leaves the editors' texts alone.
    // The next load that does bring something then has no old state to pass on.
    if (info_) {
        editors_ = AdminServerRules::refreshed(editors_, old, *info_);
    }
}

// The editors' texts live in the pane, so that a load that failed or brought nothing leaves them.
void AdminServerPane::refill() {
    // The content drawn earlier stays on screen, as it is taken away only once there is something
    // to put in its place.
    if (!info_) {
        return;
    }
    if (content_) {
        // A button of the old content may be what led here.
        content_->hide();
        // Deletion waits for the event loop, because the signal of one of its buttons may still be
        // running. It is hidden first so that the old and new content are not both seen until
        // then.
        content_->deleteLater();
    }
    auto* content = new QWidget;
    auto* items = new QVBoxLayout(content);
    items->setContentsMargins(16, 16, 16, 16);
    items->setSpacing(14);
    const AdminServerInfo& info = *info_;
    items->addWidget(statistics(info));
    if (info.mediaApproval) {
        items->addWidget(approval(info));
    }
    QLabel* summary = AdminLook::caption(AdminServerRules::summary(info));
    summary->setObjectName("summary");
    items->addWidget(summary);
    items->addWidget(figures(info));
    items->addWidget(welcomeMessage(info));
    items->addWidget(houseRules(info));
    if (info.hostWelcome) {
        items->addWidget(welcomeIM(info));
    }
    items->addWidget(announcementBox(info));
    items->addWidget(new AdminResult(runner(), {}, SecretClipboard::shared()));
    items->addStretch(1);
    content_ = content;
    shownColumn_->addWidget(content);
    // A layout shows a widget added to a visible parent only at a later turn of the event loop;
    // shown here, it takes the hidden content's place at once.
    content->show();
    // Last, because it works on the buttons and grey lines that the calls above have just made.
    updateButtons();
}

QWidget* AdminServerPane::statistics(const AdminServerInfo& info) {
    auto* grid = new QWidget;
    grid->setObjectName("statistics");
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(24);
    cells->setVerticalSpacing(10);
    const std::vector<AdminServerRules::Tile> tiles = AdminServerRules::tiles(info);
    // The tiles fill rows of four from the left: the one at index 5 goes to row 1, column 1,
    // counting from 0.
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        const AdminServerRules::Tile& tile = tiles[index];
        auto* cell = new QWidget;
        cell->setObjectName(qs(tile.label));
        FaceSizes::hold(*cell, {.minimumWidth = 90});
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(AdminLook::caption(tile.label));
        auto* number = new QLabel(qs(decimal(tile.number)));
        number->setObjectName("number");
        TextStyles::give(*number, TextRole::body, [](QFont& font) {
            font = TextStyles::scaled(font, 1.6);
            font.setBold(true);
        });
        if (tile.alert) {
            AdminLook::makeDestructive(*number);
        }
        lines->addWidget(number);
        if (tile.detail) {
            QLabel* detail = AdminLook::caption(*tile.detail);
            TextStyles::give(*detail, TextRole::caption2);
            lines->addWidget(detail);
        }
        lines->addStretch(1);
        cells->addWidget(cell, static_cast<int>(index / 4), static_cast<int>(index % 4),
                         Qt::AlignLeft | Qt::AlignTop);
    }
    // Column 4 holds no tile. It takes the spare width, so the four before it stay close together
    // at the left.
    cells->setColumnStretch(4, 1);
    return grid;
}

QWidget* AdminServerPane::approval(const AdminServerInfo& info) {
    auto* area = new QWidget;
    auto* lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* label = new QVBoxLayout;
    label->addWidget(AdminLook::text("Uploaded pictures wait for an operator's approval"));
    QLabel* note = AdminLook::caption(AdminServerRules::approvalNote(info));
    note->setObjectName("approvalNote");
    label->addWidget(note);
    row->addLayout(label, 1);
    // Kept as a string of its own, which the handler below copies: `info` refers to the pane's
    // data, and the next `take` replaces that while this picker still exists.
    const std::string policy = info.mediaPolicy().value_or("");
    QComboBox* choose = picker(AdminServerRules::approvalChoices(info), policy, "approval");
    row->addWidget(choose);
    lines->addLayout(row);
    // The pickers show the server's setting until a reload brings another, also after a refusal or a
    // cancelled password step.
    connect(choose, &QComboBox::activated, this, [this, choose, policy](int index) {
        const std::string chosen = choose->itemData(index).toString().toStdString();
        // `activated` comes from the user's choice and not from a change made in code, so setting
        // the index back doesn't call this handler again.
        choose->setCurrentIndex(choose->findData(qs(policy)));
        run(AdminServerRules::approvalAction(chosen));
    });
    if (AdminServerRules::showsNewMemberWait(info)) {
        auto* wait = new QHBoxLayout;
        wait->addWidget(AdminLook::text("New members are those in their first"));
        // Read without a check, on the word of `showsNewMemberWait`: that must be true only when
        // `mediaNewDays` is set.
        const std::string days = decimal(*info.mediaNewDays);
        QComboBox* period = picker(AdminServerRules::newMemberWaitChoices(), days, "newMemberWait");
        wait->addWidget(period);
        wait->addStretch(1);
        lines->addLayout(wait);
        connect(period, &QComboBox::activated, this, [this, period, days](int index) {
            // The picker carries its values as text, so the days are turned back into a number for
            // the action.
            const int64_t chosen = period->itemData(index).toLongLong();
            period->setCurrentIndex(period->findData(qs(days)));
            run(AdminServerRules::newMemberWaitAction(chosen));
        });
    }
    return area;
}

// Builds the read-only boxes from top to bottom: apps beside offered files, downloads beside
// visitors, systems, backups. For apps, offered files and systems, a value the server left out
// drops the box, while for apps and systems an empty list keeps it with a line saying so.
QWidget* AdminServerPane::figures(const AdminServerInfo& info) {
    auto* area = new QWidget;
    auto* items = new QVBoxLayout(area);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    // Read once, so that the app and backup lines of one drawing are measured against the same
    // moment.
    const QDateTime now = ScreenClock::dateTime();

    auto* first = new QHBoxLayout;
    first->setSpacing(16);
    if (info.apps) {
        QVBoxLayout* rows = column(4);
        if (info.apps->empty()) {
            QLabel* none = AdminLook::text("None. See --app in DEPLOY.md.");
            none->setForegroundRole(QPalette::PlaceholderText);
            rows->addWidget(none);
        }
        for (const AdminAppLink& link : *info.apps) {
            const AdminServerRules::AppLine line = AdminServerRules::app(link, now);
            auto* row = new QHBoxLayout;
            // A connected app gets a filled green dot and a disconnected one an orange ring;
            // whatever other state there is gets a ring in the destructive ink.
            const bool filled = line.dot == AdminServerRules::AppLine::Dot::connected;
            const AdminLook::Ink ink = filled ? &AdminLook::green
                                       : line.dot == AdminServerRules::AppLine::Dot::disconnected
                                           ? &AdminLook::orange
                                           : &AdminLook::destructive;
            row->addWidget(AdminLook::symbol(filled ? "circle.fill" : "circle", ink, 10));
            auto* texts = column(1);
            texts->addWidget(AdminLook::text(link.name));
            QLabel* status = AdminLook::caption(line.status);
            // The status line's ink goes by the missing key alone, not by the dot, so an orange
            // ring can stand beside a line in the destructive ink.
            if (!link.hasKey) {
                AdminLook::makeDestructive(*status);
            }
            texts->addWidget(status);
            row->addLayout(texts, 1);
            // A layout can't carry a tooltip, so the row is put in a widget that does. Its margins
            // are then set to 0, or the style's margins for a widget's layout would push the rows
            // apart.
            auto* holder = new QWidget;
            holder->setLayout(row);
            holder->setToolTip(qs(link.url));
            row->setContentsMargins(0, 0, 0, 0);
            rows->addWidget(holder);
        }
        rows->addStretch(1);
        QGroupBox* apps = box(QStringLiteral("Paired apps"), rows);
        FaceSizes::hold(*apps, {.minimumWidth = 200});
        first->addWidget(apps, 1, Qt::AlignTop);
    }
    if (info.offered) {
        QVBoxLayout* rows = column(3);
        for (const AdminServerRules::OfferedRow& offered :
             AdminServerRules::offered(*info.offered, info.stats.server)) {
            auto* row = new QHBoxLayout;
            using Mark = AdminServerRules::OfferedRow::Mark;
            // The mark decides symbol and ink: a cross in the destructive ink for missing, a green
            // tick for same, an orange exclamation mark for anything else. Only a missing file has
            // its release text in the destructive ink too.
            const bool missing = offered.mark == Mark::missing;
            row->addWidget(AdminLook::symbol(missing                      ? "xmark.circle.fill"
                                             : offered.mark == Mark::same ? "checkmark.circle.fill"
                                                                          : "exclamationmark.circle.fill",
                                             missing                      ? &AdminLook::destructive
                                             : offered.mark == Mark::same ? &AdminLook::green
                                                                          : &AdminLook::orange));
            row->addWidget(AdminLook::text(offered.name), 1);
            QLabel* release = AdminLook::text(offered.release.value_or("missing"));
            TextStyles::give(*release, TextRole::body);
            if (missing) {
                AdminLook::makeDestructive(*release);
            }
            row->addWidget(release);
            auto* holder = new QWidget;
            row->setContentsMargins(0, 0, 0, 0);
            holder->setLayout(row);
            holder->setToolTip(qs(offered.help));
            rows->addWidget(holder);
        }
        rows->addStretch(1);
        QGroupBox* offered = box(QStringLiteral("On the website now"), rows);
        FaceSizes::hold(*offered, {.minimumWidth = 200});
        first->addWidget(offered, 1, Qt::AlignTop);
    }
    if (first->count() > 0) {
        items->addLayout(first);
    } else {
        // With neither box built, the layout was never added to `items` and has no owner to delete
        // it.
        delete first;
    }

    auto* second = new QHBoxLayout;
    second->setSpacing(16);
    QLayout* downloads = nullptr;
    // The counts come in one of two shapes: grouped by platform when the server sends that,
    // otherwise the flat list in the branch below. The downloads box is there either way.
    if (info.downloadsByPlatform) {
        QVBoxLayout* platforms = column(6);
        const auto shown = AdminServerRules::downloads(*info.downloadsByPlatform);
        if (shown.empty()) {
            QLabel* none = AdminLook::text("None yet");
            none->setForegroundRole(QPalette::PlaceholderText);
            platforms->addWidget(none);
        }
        for (const AdminServerRules::PlatformDownloads& platform : shown) {
            QVBoxLayout* lines = column(2);
            auto* head = new QHBoxLayout;
            QLabel* label = AdminLook::text(Sentence::outside(platform.label));
            TextStyles::give(*label, TextRole::body, [](QFont& font) { font.setBold(true); });
            head->addWidget(label, 1);
            head->addWidget(digits(platform.total, Weight::bold));
            lines->addLayout(head);
            // A copy, since `shown` is const and the older count is added to it as one more line.
            // A platform with two files and an older count gets three lines, with Older at the
            // end.
            AdminServerRules::Counts files = platform.files;
            if (platform.older) {
                files.emplace_back("Older", *platform.older);
            }
            for (const auto& [name, count] : files) {
                auto* row = new QHBoxLayout;
                QLabel* file = AdminLook::text(Sentence::outside(name));
                file->setForegroundRole(QPalette::PlaceholderText);
                row->addWidget(file, 1);
                QLabel* number = digits(count);
                number->setForegroundRole(QPalette::PlaceholderText);
                row->addWidget(number);
                lines->addLayout(row);
            }
            platforms->addLayout(lines);
        }
        platforms->addStretch(1);
        downloads = platforms;
    } else {
        downloads = counts(AdminServerRules::flatDownloads(info.downloads), "None yet", 3);
    }
    QGroupBox* downloadsBox = box(QStringLiteral("App downloads, all time"), downloads);
    downloadsBox->setObjectName("downloads");
    FaceSizes::hold(*downloadsBox, {.minimumWidth = 200});
    second->addWidget(downloadsBox, 1, Qt::AlignTop);
    QGroupBox* visitors = box(QStringLiteral("Website visitors by country"),
                              counts(AdminServerRules::countries(info.topCountries), "None yet", 3));
    visitors->setObjectName("visitors");
    FaceSizes::hold(*visitors, {.minimumWidth = 200});
    second->addWidget(visitors, 1, Qt::AlignTop);
    items->addLayout(second);

    if (info.platforms) {
        QVBoxLayout* lines = column(4);
        auto* list = new QWidget;
        list->setLayout(
            counts(AdminServerRules::platforms(*info.platforms), "Nobody's signed on this week", 3));
        // The list sits in a widget of its own inside the box, whose margins are already set by
        // `box`; a second set would indent it from the caption below.
        list->layout()->setContentsMargins(0, 0, 0, 0);
        lines->addWidget(list);
        lines->addWidget(
            AdminLook::caption("Each member counts once a day for each app and system they use."));
        QGroupBox* systems = box(QStringLiteral("Apps and systems, last 7 days"), lines);
        systems->setObjectName("systems");
        items->addWidget(systems);
    }

    QVBoxLayout* backups = column(4);
    // Here no list and an empty one are treated alike and the box is always shown, so an operator
    // without backups still reads that none are reporting.
    if (!info.backups || info.backups->empty()) {
        QLabel* none =
            AdminLook::text("No backups are reporting. See \u201CBackups\u201D in DEPLOY.md to set them up.");
        none->setForegroundRole(QPalette::PlaceholderText);
        backups->addWidget(none);
    } else {
        for (const BackupStatus& status : *info.backups) {
            const AdminServerRules::BackupLine line = AdminServerRules::backup(status, now);
            auto* row = new QHBoxLayout;
            row->addWidget(
                AdminLook::symbol(line.failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                                  line.failed ? &AdminLook::destructive : &AdminLook::green));
            auto* texts = column(1);
            texts->addWidget(AdminLook::text(line.title));
            if (status.error) {
                QLabel* error = AdminLook::caption(*status.error);
                AdminLook::makeDestructive(*error);
                // Lets the operator select the error with the mouse, to copy it elsewhere.
                error->setTextInteractionFlags(Qt::TextSelectableByMouse);
                texts->addWidget(error);
            }
            row->addLayout(texts, 1);
            backups->addLayout(row);
        }
    }
    QGroupBox* backupBox = box(QStringLiteral("Off-site backups"), backups);
    backupBox->setObjectName("backups");
    items->addWidget(backupBox);
    return area;
}

// The string in `editors_` is the one source for this box: the editor is filled from it and writes
// back to it. Save reads it at the click, so it sends what is typed by then. No text is handed to
// `run` for emptying, so the message stays in the editor.
QWidget* AdminServerPane::welcomeMessage(const AdminServerInfo&) {
    QVBoxLayout* lines = column(6);
    QPlainTextEdit* edit = boundEditor(editors_.motd, "motd", 44, 80);
    edit->setPlaceholderText(QStringLiteral("Shown at every sign-on"));
    lines->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    saveMotd_ = button(QStringLiteral("Save"), "saveMotd");
    connect(saveMotd_, &QPushButton::clicked, this,
            [this] { run(AdminServerRules::textAction(AdminActionKind::setMotd, editors_.motd)); });
    row->addWidget(saveMotd_);
    lines->addLayout(row);
    saveMotdNotYet_ = notYetLine(*lines);
    return box(QStringLiteral("Welcome message"), lines);
}

QWidget* AdminServerPane::houseRules(const AdminServerInfo& info) {
    QVBoxLayout* lines = column(6);
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(AdminLook::text("Minimum age"));
    QComboBox* age = picker(AdminServerRules::minimumAgeChoices(),
                            decimal(AdminServerRules::minimumAge(info)), "minimumAge");
    ageRow->addWidget(age);
    ageRow->addStretch(1);
    lines->addLayout(ageRow);
    const std::string current = decimal(AdminServerRules::minimumAge(info));
    // Works like the approval picker: the age shown goes back to the server's, and the chosen one
    // is sent as text. `current` is captured by value because `info` doesn't outlast the next
    // `take`.
    connect(age, &QComboBox::activated, this, [this, age, current](int index) {
        const std::string chosen = age->itemData(index).toString().toStdString();
        age->setCurrentIndex(age->findData(qs(current)));
        run(AdminServerRules::textAction(AdminActionKind::setMinimumAge, chosen));
    });
    QPlainTextEdit* edit = boundEditor(editors_.rules, "rules", 150, 0);
    lines->addWidget(edit);
    lines->addWidget(AdminLook::caption("Everyone agrees to these, and confirms the age, when they sign up. "
                                        "Blank lines separate paragraphs, and "
                                        "lines starting with \u201C- \u201D make a list."));
    auto* row = new QHBoxLayout;
    const std::optional<std::string> host = models_.connection.serverHost();
    // The link is left out when the connection has no server host or `serverPage` gives no address
    // for it.
    if (const auto page = host ? serverPage(*host, "/rules") : std::nullopt) {
        // The address goes into an HTML attribute, so it is fully encoded and then escaped; an &
        // in it would otherwise be read as the start of an entity.
        auto* view = new QLabel(QStringLiteral("<a href=\"%1\">View the page</a>")
                                    .arg(page->toString(QUrl::FullyEncoded).toHtmlEscaped()));
        view->setObjectName("rulesPage");
        PlainByDefault::allowRichText(*view);
        // A QLabel doesn't open links by itself unless told to; it reports the click, and the page
        // is opened through DesktopCalls.
        connect(view, &QLabel::linkActivated, this,
                [this](const QString& url) { DesktopCalls::openPage(QUrl(url), this); });
        RichTextInk::follow(*view);
        row->addWidget(view);
    }
    row->addStretch(1);
    // A server that doesn't say whether its rules are custom counts as having none, and the button
    // is left out.
    if (info.rulesCustom.value_or(false)) {
        QPushButton* builtIn = button(QStringLiteral("Use the Built-In Rules"), "builtInRules");
        connect(builtIn, &QPushButton::clicked, this, [this] {
            // Sends the action with no text and names the editor's string as the one to empty.
            // Save below leaves its string alone, as the text sent is the one to go on showing.
            run(AdminServerRules::textAction(AdminActionKind::setRules, {}), &editors_.rules);
        });
        row->addWidget(builtIn);
    }
    saveRules_ = button(QStringLiteral("Save"), "saveRules");
    connect(saveRules_, &QPushButton::clicked, this,
            [this] { run(AdminServerRules::textAction(AdminActionKind::setRules, editors_.rules)); });
    row->addWidget(saveRules_);
    lines->addLayout(row);
    saveRulesNotYet_ = notYetLine(*lines);
    return box(QStringLiteral("House rules"), lines);
}

// Built only for a server that sent a `hostWelcome`, so this box's button and grey line may not
// exist when `updateButtons` runs.
QWidget* AdminServerPane::welcomeIM(const AdminServerInfo&) {
    QVBoxLayout* lines = column(6);
    QPlainTextEdit* edit = boundEditor(editors_.hostWelcome, "hostWelcome", 80, 0);
    lines->addWidget(edit);
    lines->addWidget(AdminLook::caption(
        "Newcomers get this at their first sign-on, with a Go to The Lobby button. {name}, {number}, "
        "{rules}, and "
        "{apps} (a list of the apps, like Plonko) are filled in. Replies land in the Inbox."));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* builtIn = button(QStringLiteral("Use the Built-In Welcome"), "builtInWelcome");
    // Unlike the house rules' button, this one is there whenever the box is, whether or not the
    // welcome was changed.
    connect(builtIn, &QPushButton::clicked, this, [this] {
        run(AdminServerRules::textAction(AdminActionKind::setHostWelcome, {}), &editors_.hostWelcome);
    });
    row->addWidget(builtIn);
    saveHostWelcome_ = button(QStringLiteral("Save"), "saveHostWelcome");
    connect(saveHostWelcome_, &QPushButton::clicked, this, [this] {
        run(AdminServerRules::textAction(AdminActionKind::setHostWelcome, editors_.hostWelcome));
    });
    row->addWidget(saveHostWelcome_);
    lines->addLayout(row);
    saveHostWelcomeNotYet_ = notYetLine(*lines);
    QGroupBox* group =
        box(PlainText::command(AdminServerRules::hostWelcomeTitle(models_.operators.host())), lines);
    group->setObjectName("welcomeIM");
    return group;
}

QWidget* AdminServerPane::announcementBox(const AdminServerInfo& info) {
    QVBoxLayout* lines = column(6);
    // The draft is kept in `announcement_`, apart from `editors_`, so `take` doesn't touch it, and
    // the editor made by the next `refill` starts from it again.
    QPlainTextEdit* edit = boundEditor(announcement_, "announcement", 44, 80);
    edit->setPlaceholderText(QStringLiteral("e.g. Restarting at 9 for an upgrade, back in a minute."));
    lines->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(AdminLook::caption(AdminServerRules::announceNote(info)), 1);
    announce_ = button(QStringLiteral("Announce\u2026"), "announce");
    // The click only opens the question; the announcement is sent from the dialog's own button.
    connect(announce_, &QPushButton::clicked, this, &AdminServerPane::confirmAnnouncement);
    row->addWidget(announce_);
    lines->addLayout(row);
    announceNotYet_ = notYetLine(*lines);
    return box(QStringLiteral("Announcement to everyone online"), lines);
}

void AdminServerPane::confirmAnnouncement() {
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName("announceConfirmation");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the pane's window while the question is open, so the operator can't edit the
    // announcement behind it and send other words than those shown.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setText(QStringLiteral("Announce to everyone online?"));
    // The informative text is read as rich text whatever the box's format: the operator's words are
    // shown as typed.
    PlainText::setInformativeText(*dialog, qs(announcement_));
    dialog->setTextFormat(Qt::PlainText);
    QPushButton* announce = dialog->addButton(QStringLiteral("Announce"), QMessageBox::AcceptRole);
    announce->setObjectName("confirmAnnounce");
    dialog->addButton(QMessageBox::Cancel);
    // Only this button has a handler: Cancel closes the dialog and leaves the draft as it was. On
    // Announce the draft is handed over to be emptied as well, so it isn't left ready to be sent
    // twice.
    connect(announce, &QPushButton::clicked, this, [this] {
        run(AdminServerRules::textAction(AdminActionKind::announce, announcement_), &announcement_);
    });
    confirmation_ = dialog;
    // `open` returns at once, unlike `exec`, so no event loop runs inside the click's handler. The
    // dialog lives on after this method and deletes itself when closed.
    dialog->open();
}

// Ties an editor to a string of the pane. The handler keeps a reference to `text` after this
// returns, so it must be a member of the pane, never a local. The tie goes one way: a change to
// the string in code reaches the screen only when `refill` builds a new editor.
QPlainTextEdit* AdminServerPane::boundEditor(std::string& text, const QString& name, int minimumHeight,
                                             int maximumHeight) {
    ExactPlainTextEdit* edit = editor(text, name, minimumHeight, maximumHeight);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, &text] {
        // Stored before the buttons are looked at, since `updateButtons` reads the pane's strings
        // and not the editors.
        text = edit->exactText().toStdString();
        updateButtons();
    });
    return edit;
}

// Asks AdminServerRules, text by text, for a reason the button can't be used yet and hands it to
// GreyReason. The three saves are judged against the server's data, so without `info_` the buttons
// stay as they were.
void AdminServerPane::updateButtons() {
    if (!info_) {
        return;
    }
    const auto apply = [](QPushButton* button, QLabel* line, std::optional<std::string_view> why) {
        // Passes over a button that was not built, such as the one for the welcome IM on a server
        // that sent none.
        if (button != nullptr && line != nullptr) {
            GreyReason::apply(*button, *line, why);
        }
    };
    apply(saveMotd_, saveMotdNotYet_, AdminServerRules::saveMotdNotYet(editors_.motd, *info_));
    apply(saveRules_, saveRulesNotYet_, AdminServerRules::saveRulesNotYet(editors_.rules, *info_));
    apply(saveHostWelcome_, saveHostWelcomeNotYet_,
          AdminServerRules::saveHostWelcomeNotYet(editors_.hostWelcome, *info_));
    // Judged by the draft alone, as there is no server value to compare it with.
    apply(announce_, announceNotYet_, AdminServerRules::announceNotYet(announcement_));
}

// The one way this pane sends an action. `emptied` is null when no text is to be cleared;
// otherwise it must point to a member of the pane, because it is used when the answer comes, long
// after this returns.
void AdminServerPane::run(AdminAction action, std::string* emptied) {
    // Emptied only once the server took it, so a refused text is still there to send again; the
    // reload then brings the server's value into an empty editor.
    act(std::move(action), [emptied] {
        if (emptied != nullptr) {
            // Clears the pane's string and not the editor on screen, which keeps its words until
            // the next `refill` replaces it.
            emptied->clear();
        }
    });
}

} // namespace velmorin
