#include "app/shell/trust_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr int sheetWidth = 420;
constexpr int padding = 20;

constexpr int fingerprintMargin = 8;

// A read-only box for a fingerprint as the session gives it, on a rounded fill, whose height follows
// its lines. The text has no spaces and wraps anywhere, so the line is narrowed to whole pairs.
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
        TextStyles::give(*this, TextRole::fingerprint);
        document()->setDocumentMargin(fingerprintMargin);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFocusPolicy(Qt::ClickFocus);
    }

    // The height comes with the width, so the sheet is laid out once, at its final size: a box that
    // set its own height as it was resized would move the parts below it after they were placed.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), heightFor(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The fill spans the box; the viewport, where the text wraps, ends after the last whole pair.
        setViewportMargins(0, 0, std::max(0, width() - lineWidth(width())), 0);
        QPlainTextEdit::resizeEvent(event);
    }

private:
    // The viewport's width for a box this wide: the margins and whole pairs of the monospaced digits.
    int lineWidth(int width) const {
        const qreal digit = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
        if (digit <= 0) {
            return width;
        }
        const int fitting = static_cast<int>((width - 2 * fingerprintMargin) / digit);
        const int columns = TrustSheetText::fingerprintColumns(toPlainText().size(), fitting);
        return std::min(width, static_cast<int>(std::ceil(columns * digit)) + 2 * fingerprintMargin + 1);
    }

    int heightFor(int width) const {
        QTextDocument copy;
        copy.setDefaultFont(font());
        copy.setDocumentMargin(fingerprintMargin);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        copy.setDefaultTextOption(option);
        copy.setPlainText(toPlainText());
        copy.setTextWidth(lineWidth(width));
        return static_cast<int>(copy.size().height() + 0.5) + 2;
    }
};

} // namespace

TrustSheetText::Variant TrustSheetText::variantOf(const TrustPrompt& prompt) {
    return prompt.previousFingerprint ? Variant::changedCertificate : Variant::firstMeeting;
}

int TrustSheetText::fingerprintColumns(qsizetype length, int fitting) {
    // A pair and its colon take three characters; the last pair has no colon.
    const qsizetype pairs = (length + 1) / 3;
    const int perLine = fitting / 3;
    if (length <= fitting || perLine < 1) {
        return fitting;
    }
    const qsizetype lines = (pairs + perLine - 1) / perLine;
    return static_cast<int>((pairs + lines - 1) / lines) * 3;
}

TrustSheetText TrustSheetText::of(const TrustPrompt& prompt) {
    switch (variantOf(prompt)) {
    case Variant::firstMeeting:
        return {"lock.shield", false, QStringLiteral("Trust this server?"),
                Sentence::of("%1 uses its own certificate, so this computer can't vouch for it. Check that "
                             "this fingerprint matches the one velmorind printed when it started. Velmorin "
                             "will remember your answer.",
                             {prompt.server}),
                QStringLiteral("Trust and Connect")};
    case Variant::changedCertificate:
        return {"exclamationmark.octagon.fill", true, QStringLiteral("This server's certificate has changed"),
                Sentence::of("You've connected to %1 before, but it's now presenting a different "
                             "certificate. That happens if the server was reinstalled, but it can also mean "
                             "someone is intercepting your connection. Don't continue unless the server's "
                             "owner confirms the new fingerprint.",
                             {prompt.server}),
                QStringLiteral("Trust New Certificate")};
    }
    return {};
}

TrustSheet::TrustSheet(TrustPrompt prompt, QWidget* parent) : QDialog(parent), prompt_(std::move(prompt)) {
    setObjectName("trustSheet");
    const TrustSheetText text = TrustSheetText::of(prompt_);
    setWindowTitle(text.title);
    TextStyles::give(*this, TextRole::callout);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setObjectName("trustSymbol");
    symbol->setAccessibleName(qs(text.symbol));
    PaletteRules::picture(
        *symbol, [symbol, name = std::string(text.symbol), red = text.symbolIsRed](const QPalette& palette) {
            return Symbols::pixmap(name, 32,
                                   red ? Theme::destructive(palette) : palette.color(QPalette::Highlight),
                                   symbol->devicePixelRatioF());
        });
    auto* title = new QLabel(text.title);
    title->setObjectName("trustTitle");
    TextStyles::give(*title, TextRole::headline);
    title->setWordWrap(true);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    auto* explanation = new QLabel;
    PlainByDefault::setMixedText(*explanation, text.explanation);
    explanation->setObjectName("trustExplanation");
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    FaceSizes::hold(*explanation, {.fixedWidth = sheetWidth - 2 * padding});
    column->addWidget(explanation);

    column->addWidget(
        fingerprintBox(QStringLiteral("Fingerprint (SHA-256)"), prompt_.fingerprint, "fingerprint"));
    if (prompt_.previousFingerprint) {
        column->addWidget(fingerprintBox(QStringLiteral("Previously trusted"), *prompt_.previousFingerprint,
                                         "previousFingerprint"));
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
        PaletteRules::ink(*trust, &Theme::destructive);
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
    FaceSizes::hold(*box, {.fixedWidth = sheetWidth - 2 * padding});
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(title);
    TextStyles::give(*caption, TextRole::caption);
    caption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(caption);
    auto* view = new FingerprintView(qs(fingerprint));
    view->setObjectName(name);
    // The fill is the box's own, under the viewport and the space beside it alike.
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The text colour at 8 % over the ground, light or dark.
    PaletteRules::rounded(*view, 6, [](const QPalette& around) {
        return PaletteRules::tinted(around, around.color(QPalette::WindowText), 0.08);
    });
    FaceSizes::hold(*view, {.fixedWidth = sheetWidth - 2 * padding});
    column->addWidget(view);
    return box;
}

} // namespace velmorin
