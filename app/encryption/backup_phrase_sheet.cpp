#include "app/encryption/backup_phrase_sheet.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/encryption/history_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {

PhraseGrid::PhraseGrid(const QString& phrase, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)) {
    setObjectName(QStringLiteral("phraseGrid"));
    grid_->setContentsMargins(12, 12, 12, 12);
    grid_->setHorizontalSpacing(18);
    grid_->setVerticalSpacing(6);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPhrase(phrase);
}

void PhraseGrid::setPhrase(const QString& phrase) {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<QString> words = PhraseRules::gridWords(phrase);
    QFont digits = TextStyles::font(TextRole::body);
    digits.setStyleHint(QFont::Monospace);
    digits.setFamilies({EncryptionLook::monospacedBody().family()});
    const int numberWidth = QFontMetrics(digits).horizontalAdvance(QString::number(words.size()) + u'.');
    for (int position = 0; position < static_cast<int>(words.size()); ++position) {
        auto* cell = new QWidget(this);
        cell->setObjectName(QStringLiteral("word%1").arg(position + 1));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* number = new QLabel(QString::number(position + 1) + u'.', cell);
        number->setFont(digits);
        // At least 22 wide, and as wide as the longest number, so that the numbers line up on the right.
        number->setFixedWidth(std::max(22, numberWidth));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setForegroundRole(QPalette::PlaceholderText);
        auto* word = new QLabel(words[static_cast<std::size_t>(position)], cell);
        word->setObjectName(QStringLiteral("word"));
        word->setTextFormat(Qt::PlainText);
        word->setFont(EncryptionLook::monospacedBody());
        // Not selectable: a selection would put the words into the primary selection, and the label's
        // own Copy would pass by the secret clipboard. The sheet's Copy button is the one way out.
        word->setTextInteractionFlags(Qt::NoTextInteraction);
        word->setContextMenuPolicy(Qt::NoContextMenu);
        row->addWidget(number, 0, Qt::AlignVCenter);
        row->addWidget(word, 0, Qt::AlignVCenter);
        const PhraseRules::Cell at = PhraseRules::cell(position);
        grid_->addWidget(cell, at.row, at.column, Qt::AlignLeft);
    }
}

void PhraseGrid::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06F);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, fill);
}

BackupPhraseSheet::BackupPhraseSheet(const QString& phrase, SecretClipboard& clipboard, QWidget* parent)
    : QDialog(parent), phrase_(phrase) {
    QVBoxLayout* column =
        EncryptionLook::sheetColumn(*this, {"backupPhraseSheet", "Your backup phrase", fixedWidth, 14,
                                            TextRole::body, EncryptionLook::makeTitle2});
    column->addWidget(EncryptionLook::wrappingLabel(
        "If you ever lose every device you use Velmorin on, this phrase brings your history back. Write "
        "it down and keep it somewhere safe. Velmorin can't show it again, and can't recover it.",
        TextRole::body, this));
    grid_ = new PhraseGrid(phrase, this);
    column->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setAutoDefault(false);
    // Not a plain string: the phrase is the one key to the history backup, so it goes as a secret
    // that clipboard managers don't keep and that leaves the clipboard again.
    connect(copy, &QPushButton::clicked, this, [this, &clipboard] { clipboard.offer(phrase_); });
    auto* saved = new QPushButton(QStringLiteral("I've Saved It"), this);
    saved->setObjectName(QStringLiteral("saved"));
    saved->setDefault(true);
    connect(saved, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(saved);
    column->addLayout(buttons);
}

void BackupPhraseSheet::setPhrase(const QString& phrase) {
    if (phrase == phrase_) {
        return;
    }
    phrase_ = phrase;
    grid_->setPhrase(phrase);
}

} // namespace velmorin
