/*
 * Shows the account's devices in a scrolling list that is rebuilt from the session whenever its
 * device list changes. The constructor lays out the fixed parts once and keeps only the rows'
 * layout; showDevices then fills that layout, first directly and later on each devicesChanged. A
 * row's button only sends a request to the account, so the row stays until the session reports a
 * new list. The account is held by reference and must outlive the sheet.
 */
#include "app/encryption/devices_sheet.hpp"

#include "app/encryption/devices_rules.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Builds one row, owned by the given parent. The click handler holds its own copy of the device,
// because the reference passed in belongs to the list being walked and need not last until a
// click. The row is the connection's context, so the handler goes when the row does.
QWidget* deviceRow(Account& account, const Device& device, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("device:") + qs(device.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 4, 6, 4);
    line->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("deviceIcon"));
    FaceSizes::hold(*icon, {.fixedWidth = 20});
    icon->setAlignment(Qt::AlignCenter);
    PaletteRules::symbol(*icon, DevicesRules::icon(device), 16, QPalette::WindowText);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = SheetLook::sentenceLabel(DevicesRules::name(device), TextRole::body, row);
    name->setObjectName(QStringLiteral("deviceName"));
    QLabel* details = SheetLook::sentenceLabel(DevicesRules::details(device), TextRole::caption, row);
    details->setObjectName(QStringLiteral("deviceDetails"));
    details->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(name);
    texts->addWidget(details);
    line->addLayout(texts, 1);
    // A device with no current flag counts as another one and gets the button.
    if (!device.current.value_or(false)) {
        auto* signOff = new QPushButton(QStringLiteral("Sign Off"), row);
        signOff->setObjectName(QStringLiteral("signOff"));
        // Push buttons in a dialog are auto-default unless told otherwise, and Return on a focused
        // one would then click it. With this off, Return goes to the default button, Done.
        signOff->setAutoDefault(false);
        // The list changes when the server next sends it; nothing else happens here.
        QObject::connect(signOff, &QPushButton::clicked, row,
                         [&account, device] { account.signOffDevice(device); });
        line->addWidget(signOff, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

DevicesSheet::DevicesSheet(Account& account, QWidget* parent) : QDialog(parent), account_(account) {
    QVBoxLayout* column = EncryptionLook::sheetColumn(
        *this, {"devicesSheet", "Where You're Signed On", fixedWidth, 12, TextRole::headline});
    QLabel* explanation = EncryptionLook::wrappingLabel(
        "Your buddies see you once, wherever you are. IMs and your away message reach every one of "
        "these. If you don't recognize one, sign it off and change your password.",
        TextRole::callout, this);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);

    auto* list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("deviceList"));
    LeastSize::atLeast(*list, {0, 160});
    // Long device names wrap inside the list rather than widen the sheet.
    FaceSizes::hold(*list, {.fixedWidth = fixedWidth - 40});
    // The content follows the viewport's width, which lets the labels wrap with no sideways
    // scrolling, and its height grows as rows are added.
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setBackgroundRole(QPalette::Base);
    auto* content = new QWidget(list);
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(2);
    list->setWidget(content);
    column->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    column->addLayout(buttons);

    connect(&account_, &Account::devicesChanged, this, &DevicesSheet::showDevices);
    // The signal tells only of later changes, so the devices already known are shown here. This
    // has to come after rows_ is set.
    showDevices();
}

void DevicesSheet::showDevices() {
    EncryptionLook::clear(*rows_);
    for (const Device& device : account_.devices()) {
        // The layout's parent widget is the scroll area's content, so the rows become its children
        // and scroll with it.
        rows_->addWidget(deviceRow(account_, device, rows_->parentWidget()));
    }
    // Takes the spare height below the last row, so that a short list stays at the top. It is
    // added on each rebuild, after the rows.
    rows_->addStretch(1);
}

} // namespace velmorin
