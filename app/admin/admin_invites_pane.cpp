#include "app/admin/admin_invites_pane.hpp"

#include "app/admin/admin_links.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/column_widths.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "clientkit/session/connection_status.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace velmorin {
namespace {

// A stepper and the label that reads its value.
QSpinBox* stepper(QHBoxLayout& row, const QString& name, int64_t maximum, int64_t value,
                  std::string (*label)(int64_t), QWidget** holder) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(1, static_cast<int>(maximum));
    spin->setValue(static_cast<int>(value));
    auto* text = new QLabel(qs(label(value)));
    text->setObjectName(name + QStringLiteral("Label"));
    QObject::connect(spin, &QSpinBox::valueChanged, text,
                     [text, label](int now) { text->setText(qs(label(now))); });
    line->addWidget(spin);
    line->addWidget(text);
    row.addWidget(box);
    if (holder != nullptr) {
        *holder = box;
    }
    return spin;
}

// The actions' column is at least this wide, and as wide as its buttons.
constexpr int leastActionsWidth = 130;

// Long unbroken codes and names wrap in their column.
QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(qs(text));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

AdminInvitesPane::AdminInvitesPane(AdminModels models, QWidget* parent)
    : AdminLoadingPane({.name = "invitesPane", .acts = Acts::yes}, models, parent), models_(models) {

    auto* form = new QVBoxLayout;
    form->setSpacing(8);
    auto* steppers = new QHBoxLayout;
    steppers->setSpacing(16);
    QSpinBox* count = stepper(*steppers, "count", AdminInvitesRules::maxCount, batch_.count,
                              AdminInvitesRules::countLabel, nullptr);
    connect(count, &QSpinBox::valueChanged, this, [this](int value) { batch_.count = value; });
    QSpinBox* uses = stepper(*steppers, "uses", AdminInvitesRules::maxUses, batch_.uses,
                             AdminInvitesRules::usesLabel, nullptr);
    connect(uses, &QSpinBox::valueChanged, this, [this](int value) { batch_.uses = value; });
    auto* expires = new QCheckBox(QStringLiteral("Expire"));
    expires->setObjectName("expires");
    steppers->addWidget(expires);
    QWidget* daysBox = nullptr;
    QSpinBox* days = stepper(*steppers, "days", AdminInvitesRules::maxDays, batch_.days,
                             AdminInvitesRules::daysLabel, &daysBox);
    daysBox->setVisible(false);
    connect(days, &QSpinBox::valueChanged, this, [this](int value) { batch_.days = value; });
    connect(expires, &QCheckBox::toggled, this, [this, daysBox](bool on) {
        batch_.expires = on;
        daysBox->setVisible(on);
    });
    steppers->addStretch(1);
    form->addLayout(steppers);

    auto* welcome = new QLineEdit;
    welcome->setObjectName("welcome");
    welcome->setPlaceholderText(
        QStringLiteral("Welcome message on the invite's page (\"Welcome, Fernhill Book Club!\"), optional"));
    connect(welcome, &QLineEdit::textChanged, this,
            [this](const QString& text) { batch_.welcome = text.toStdString(); });
    form->addWidget(welcome);
    auto* noteRow = new QHBoxLayout;
    auto* note = new QLineEdit;
    note->setObjectName("note");
    note->setPlaceholderText(QStringLiteral("Note, just for operators (who they're for)"));
    connect(note, &QLineEdit::textChanged, this,
            [this](const QString& text) { batch_.note = text.toStdString(); });
    noteRow->addWidget(note, 1);
    auto* createButton = new QPushButton(QStringLiteral("Create"));
    createButton->setObjectName("create");
    createButton->setDefault(true);
    connect(createButton, &QPushButton::clicked, this, &AdminInvitesPane::create);
    // Return presses Create from either field.
    connect(note, &QLineEdit::returnPressed, this, &AdminInvitesPane::create);
    connect(welcome, &QLineEdit::returnPressed, this, &AdminInvitesPane::create);
    noteRow->addWidget(createButton);
    form->addLayout(noteRow);
    form->addWidget(new AdminResult(
        runner(), [this] { return linkHost(); }, SecretClipboard::shared()));
    auto* group = new QGroupBox(QStringLiteral("New Invites"));
    group->setLayout(form);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(12, 0, 12, 12);
    padded->addWidget(group);
    paneColumn().addLayout(padded);

    table_ = new QTableWidget(0, 8);
    table_->setObjectName("invites");
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Code"), QStringLiteral("Status"), QStringLiteral("Uses"), QStringLiteral("Expires"),
         QStringLiteral("Note"), QStringLiteral("Created By"), QStringLiteral("Used By"), QString()});
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->setItemDelegate(new WrappingItemDelegate(table_, WrappingItemDelegate::nameLines));
    table_->setTextElideMode(Qt::ElideNone);
    table_->verticalHeader()->hide();
    table_->setSortingEnabled(false);
    // The code, status and uses keep their widths, the actions as wide as their buttons; the rest share
    // what is left, so that the table fits its pane and never scrolls sideways. Measured again in the
    // face of each look and at each width of the pane.
    QHeaderView* header = table_->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    // The Note and the code wrap: the rows follow the columns' widths.
    AdminTables::followColumns(table_);
    AdminTables::keysToCells(table_);
    setBody(table_);

    load();
}

AdminInvitesPane::~AdminInvitesPane() = default;

std::optional<std::string> AdminInvitesPane::linkHost() const {
    return models_.connection.serverHost();
}

AdminQuery AdminInvitesPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::invites)};
}

void AdminInvitesPane::create() {
    act(AdminInvitesRules::create(batch_));
}

void AdminInvitesPane::refill() {
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(invites().size()));
    for (int row = 0; row < static_cast<int>(invites().size()); ++row) {
        const AdminInvite& invite = invites()[static_cast<std::size_t>(row)];
        // The table chooses no rows, so the code is a label whose text can be selected and copied.
        // What is selected and copied is the code the server sent.
        auto* code = new WrappingLabel;
        code->setTextFormat(Qt::PlainText);
        PlainByDefault::setCutText(*code, qs(invite.code), OutsideText::Shape::line, OutsideText::wordBounds);
        code->setWordWrap(true);
        AdminLook::inRow(code);
        code->setObjectName(QStringLiteral("code%1").arg(row));
        TextStyles::give(*code, TextRole::code);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        code->setContentsMargins(4, 2, 4, 2);
        table_->setCellWidget(row, 0, code);
        QTableWidgetItem* status = cell(invite.status);
        table_->setItem(row, 1, status);
        PaletteRules::mark(*status, AdminInvitesRules::available(invite) ? PaletteRules::Ink::green
                                                                         : PaletteRules::Ink::secondary);
        table_->setItem(row, 2, cell(AdminInvitesRules::usesText(invite)));
        table_->setItem(row, 3, cell(AdminInvitesRules::expiresText(invite)));

        auto* note = new QWidget;
        auto* lines = new QVBoxLayout(note);
        lines->setContentsMargins(4, 2, 4, 2);
        lines->setSpacing(1);
        lines->addWidget(AdminLook::inRow(AdminLook::text(invite.note)));
        if (invite.welcome) {
            lines->addWidget(AdminLook::inRow(AdminLook::caption(AdminInvitesRules::quotedWelcome(invite))));
        }
        table_->setCellWidget(row, 4, note);
        table_->setItem(row, 5, cell(invite.createdBy.value_or("")));
        table_->setItem(row, 6, cell(AdminInvitesRules::usedBy(invite)));

        auto* buttons = new QWidget;
        buttons->setObjectName(QStringLiteral("actions%1").arg(row));
        auto* line = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
        line->setContentsMargins(2, 0, 2, 0);
        auto* copy = new QPushButton(QStringLiteral("Copy Link"));
        copy->setObjectName("copyLink");
        copy->setFlat(true);
        const std::string value = invite.code;
        connect(copy, &QPushButton::clicked, this,
                [this, value] { QApplication::clipboard()->setText(AdminLinks::copied(linkHost(), value)); });
        line->addWidget(copy);
        if (AdminInvitesRules::available(invite)) {
            auto* revoke = new QPushButton(QStringLiteral("Revoke"));
            revoke->setObjectName("revoke");
            revoke->setFlat(true);
            connect(revoke, &QPushButton::clicked, this,
                    [this, value] { act(AdminInvitesRules::revoke(value)); });
            line->addWidget(revoke);
        }
        line->addStretch(1);
        table_->setCellWidget(row, 7, buttons);
    }
    fitColumns();
}

bool AdminInvitesPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        // Once the cells have taken the new face too.
        QMetaObject::invokeMethod(
            this, [this] { fitColumns(); }, Qt::QueuedConnection);
    } else if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

// Each column at least its title and its cells' words in the face of now, the actions as wide as their
// buttons side by side, or one above the other when the row would not fit so.
void AdminInvitesPane::fitColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const auto actionsIn = [this](QBoxLayout::Direction direction) {
        int widest = leastActionsWidth;
        for (int row = 0; row < table_->rowCount(); ++row) {
            if (QWidget* buttons = table_->cellWidget(row, 7); buttons != nullptr) {
                static_cast<QBoxLayout*>(buttons->layout())->setDirection(direction);
                // And the cell's grid line beside it.
                widest = std::max(widest, buttons->sizeHint().width() + (table_->showGrid() ? 1 : 0));
            }
        }
        return widest;
    };
    const auto columnsWith = [this, header](int actions) {
        std::vector<ColumnWidths::Column> columns;
        for (int column = 0; column < header->count(); ++column) {
            columns.push_back({.least = column == 7 ? actions : AdminTables::leastWidth(*table_, column),
                               .preferred = column == 0   ? 160
                                            : column == 1 ? 80
                                            : column == 2 ? 50
                                                          : 0,
                               .stretched = column >= 3 && column <= 6});
        }
        return columns;
    };
    const int available = table_->viewport()->width();
    std::vector<ColumnWidths::Column> columns = columnsWith(actionsIn(QBoxLayout::LeftToRight));
    if (!ColumnWidths::fits(columns, available)) {
        columns = columnsWith(actionsIn(QBoxLayout::TopToBottom));
    }
    const std::vector<int> widths = ColumnWidths::fit(columns, available);
    bool moved = false;
    for (int column = 0; column < header->count(); ++column) {
        moved = moved || header->sectionSize(column) != widths[static_cast<std::size_t>(column)];
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
    // A column that moved has its rows fitted once its cells are laid out at their new widths.
    if (!moved) {
        AdminTables::fitRows(table_);
    }
}

} // namespace velmorin
