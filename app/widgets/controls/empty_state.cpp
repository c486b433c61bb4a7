#include "app/widgets/controls/empty_state.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace velmorin {

namespace {

constexpr int descriptionLines = 8;

} // namespace

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addStretch();
    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol_);
    // It wraps: on a failed load it holds the server's words.
    title_ = new WrappingLabel(QString(), this);
    title_->setWordWrap(true);
    title_->setObjectName(QStringLiteral("emptyTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    column->addWidget(title_);
    auto* description = new WrappingLabel(QString(), this);
    description_ = description;
    description_->setObjectName(QStringLiteral("emptyDescription"));
    description_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A few lines, however long the name an error quotes: the page fits its window, the last line
    // ending with an ellipsis.
    description->setMostLines(descriptionLines);
    description_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(description_);
    column->addStretch();
}

void EmptyState::show(std::string_view symbol, const QString& title, const QString& description) {
    // As faint as a symbol may be and still read: the secondary ink.
    PaletteRules::symbol(*symbol_, symbol, 40, QPalette::PlaceholderText);
    // The title is the server's words where a load failed: cut to a few lines, the whole its tooltip.
    FailureLine::show(*title_, title, FailureLine::Visibility::kept);
    description_->setText(description);
}

void EmptyState::showReason(std::string_view symbol, const QString& title, const Sentence& description) {
    show(symbol, title, QString());
    const std::vector<Sentence::Piece> pieces = description.pieces();
    if (pieces.size() == 1 && pieces.front().outside) {
        // The server's reason alone: its paragraph isolated in the app's, as a reason among words is.
        PlainByDefault::setCutText(*description_, qs(description.sent()), OutsideText::Shape::paragraph,
                                   OutsideText::paragraphBounds);
    } else {
        PlainByDefault::setMixedText(*description_, description);
    }
}

QString EmptyState::title() const {
    return title_->text();
}

QString EmptyState::description() const {
    return description_->text();
}

} // namespace velmorin
