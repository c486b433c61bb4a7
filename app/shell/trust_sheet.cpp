#include "app/shell/trust_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr int sheetWidth = 420;
constexpr int padding = 20;

// A read-only box whose text wraps anywhere (a fingerprint has no spaces) and whose height follows it.
class FingerprintView : public QPlainTextEdit {
public:
    explicit FingerprintView(const QString& text) {
        setPlainText(text);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setFont(TextStyles::font(TextRole::fingerprint));
        document()->setDocumentMargin(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::ClickFocus);
    }

    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), heightFor(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        setFixedHeight(heightFor(width()));
    }

private:
    int heightFor(int width) const {
        QTextDocument copy;
        copy.setDefaultFont(font());
        copy.setDocumentMargin(8);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        copy.setDefaultTextOption(option);
        copy.setPlainText(toPlainText());
        copy.setTextWidth(width);
        return static_cast<int>(copy.size().height() + 0.5) + 2;
    }
};

} // namespace

TrustSheetText::Variant TrustSheetText::variantOf(const TrustPrompt& prompt) {
    return prompt.previousFingerprint ? Variant::changedCertificate : Variant::firstMeeting;
}

TrustSheetText TrustSheetText::of(const TrustPrompt& prompt) {
    const QString server = QString::fromStdString(prompt.server);
    switch (variantOf(prompt)) {
    case Variant::firstMeeting:
        return {"lock.shield", false, QStringLiteral("Trust this server?"),
                server + QStringLiteral(" uses its own certificate, so this computer can't vouch for it. ") +
                    QStringLiteral("Check that this fingerprint matches the one velmorind printed when it started. ") +
                    QStringLiteral("Velmorin will remember your answer."),
                QStringLiteral("Trust and Connect")};
    case Variant::changedCertificate:
        return {"exclamationmark.octagon.fill", true, QStringLiteral("This server's certificate has changed"),
                QStringLiteral("You've connected to ") + server +
                    QStringLiteral(" before, but it's now presenting a different certificate. ") +
                    QStringLiteral("That happens if the server was reinstalled, but it can also mean someone is "
                                   "intercepting ") +
                    QStringLiteral("your connection. Don't continue unless the server's owner confirms the new "
                                   "fingerprint."),
                QStringLiteral("Trust New Certificate")};
    }
    return {};
}

TrustSheet::TrustSheet(TrustPrompt prompt, QWidget* parent) : QDialog(parent), prompt_(std::move(prompt)) {
    setObjectName("trustSheet");
    const TrustSheetText text = TrustSheetText::of(prompt_);
    setWindowTitle(text.title);
    setFont(TextStyles::font(TextRole::callout));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setObjectName("trustSymbol");
    symbol->setAccessibleName(QString::fromLatin1(text.symbol.data(), static_cast<qsizetype>(text.symbol.size())));
    symbol->setPixmap(Symbols::pixmap(text.symbol, 32, text.symbolIsRed ? QColor(215, 0, 21) : Theme::accent(),
                                      devicePixelRatioF()));
    auto* title = new QLabel(text.title);
    title->setObjectName("trustTitle");
    title->setFont(TextStyles::font(TextRole::headline));
    title->setWordWrap(true);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    auto* explanation = new QLabel(text.explanation);
    explanation->setObjectName("trustExplanation");
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFixedWidth(sheetWidth - 2 * padding);
    column->addWidget(explanation);

    column->addWidget(fingerprintBox(QStringLiteral("Fingerprint (SHA-256)"), prompt_.fingerprint, "fingerprint"));
    if (prompt_.previousFingerprint) {
        column->addWidget(
            fingerprintBox(QStringLiteral("Previously trusted"), *prompt_.previousFingerprint, "previousFingerprint"));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* refuse = new QPushButton(QStringLiteral("Don't Connect"));
    refuse->setObjectName("dontConnect");
    auto* trust = new QPushButton(text.trustTitle);
    trust->setObjectName("trust");
    // Qt makes dialog buttons answer Return on their own; only a first meeting may.
    for (QPushButton* button : {refuse, trust}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (TrustSheetText::variantOf(prompt_) == TrustSheetText::Variant::firstMeeting) {
        trust->setDefault(true);
    } else {
        QPalette destructive = trust->palette();
        destructive.setColor(QPalette::ButtonText, QColor(215, 0, 21));
        trust->setPalette(destructive);
    }
    buttons->addWidget(refuse);
    buttons->addWidget(trust);
    column->addLayout(buttons);

    connect(refuse, &QPushButton::clicked, this, [this] {
        prompt_.answer(false);
        reject();
    });
    connect(trust, &QPushButton::clicked, this, [this] {
        prompt_.answer(true);
        accept();
    });
}

QWidget* TrustSheet::fingerprintBox(const QString& title, const std::string& fingerprint, const char* name) {
    auto* box = new QWidget;
    box->setFixedWidth(sheetWidth - 2 * padding);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(title);
    caption->setFont(TextStyles::font(TextRole::caption));
    caption->setEnabled(false);
    column->addWidget(caption);
    auto* view = new FingerprintView(QString::fromStdString(fingerprint));
    view->setObjectName(name);
    QPalette palette = view->palette();
    QColor fill = palette.color(QPalette::WindowText);
    fill.setAlphaF(0.08F);
    palette.setColor(QPalette::Base, fill);
    view->setPalette(palette);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { border-radius: 6px; }"));
    view->setFixedWidth(sheetWidth - 2 * padding);
    column->addWidget(view);
    return box;
}

} // namespace velmorin
