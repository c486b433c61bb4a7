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
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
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
        fitLines();
        QPlainTextEdit::resizeEvent(event);
    }

    // A new face (a look, the desktop's fixed face) measures its pairs anew at the same width.
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            fitLines();
            updateGeometry();
        }
    }

private:
    // The fill spans the box; the viewport, where the text wraps, ends after the last whole pair.
    void fitLines() { setViewportMargins(0, 0, std::max(0, width() - lineWidth(width())), 0); }

    // The viewport's width for a box this wide: the margins and the widest line of whole pairs, measured
    // in the face the box wears at the screen's scale and tried as the box lays its text out, so that no
    // pair is broken whatever the face's letters measure. A monospaced face's '0' times a count can fall
    // short of its letters laid out, and the member's fixed face need not be monospaced at all.
    int lineWidth(int width) const {
        const QString text = toPlainText();
        const QFontMetricsF metrics(font(), viewport());
        const int room = width - 2 * fingerprintMargin;
        const qsizetype pairs = (text.size() + 1) / 3;
        if (pairs < 1) {
            return width;
        }
        // The widest line when each line holds `perLine` pairs and the colon after them.
        const auto widest = [&](qsizetype perLine) {
            qreal most = 0;
            for (qsizetype start = 0; start < text.size(); start += 3 * perLine) {
                most = std::max(most, metrics.horizontalAdvance(text.mid(start, 3 * perLine)));
            }
            return most;
        };
        // Less than any character's width to spare, so that rounding in the layout never pushes a line's
        // last character onto the next.
        qreal narrowest = metrics.horizontalAdvance(text.at(0));
        for (const QChar character : text) {
            narrowest = std::min(narrowest, metrics.horizontalAdvance(character));
        }
        // The fewest lines first, their pairs spread evenly.
        for (qsizetype perLine = pairs; perLine >= 1; --perLine) {
            const qsizetype lines = (pairs + perLine - 1) / perLine;
            if ((pairs + lines - 1) / lines != perLine) {
                continue;
            }
            const int line = static_cast<int>(std::ceil(widest(perLine) + narrowest / 2));
            if (line <= room && endsBetweenPairs(line)) {
                return line + 2 * fingerprintMargin;
            }
        }
        // Not even a pair a line keeps whole: the text wraps where it must.
        return width;
    }

    // Whether every line of the text laid out this wide ends after a pair's colon.
    bool endsBetweenPairs(int line) const {
        QTextDocument copy;
        laidOut(copy, line + 2 * fingerprintMargin);
        const QTextLayout* layout = copy.firstBlock().layout();
        const QString text = toPlainText();
        for (int index = 0; index + 1 < layout->lineCount(); ++index) {
            const QTextLine at = layout->lineAt(index);
            if (text.at(at.textStart() + at.textLength() - 1) != u':') {
                return false;
            }
        }
        return true;
    }

    // The text as the box lays it out, in a document of its own `width` wide.
    void laidOut(QTextDocument& copy, int width) const {
        copy.setDefaultFont(font());
        copy.setDocumentMargin(fingerprintMargin);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        copy.setDefaultTextOption(option);
        copy.setPlainText(toPlainText());
        copy.setTextWidth(width);
    }

    int heightFor(int width) const {
        QTextDocument copy;
        laidOut(copy, lineWidth(width));
        return static_cast<int>(copy.size().height() + 0.5) + 2;
    }
};

} // namespace

TrustSheetText::Variant TrustSheetText::variantOf(const TrustPrompt& prompt) {
    return prompt.previousFingerprint ? Variant::changedCertificate : Variant::firstMeeting;
}

TrustSheetText TrustSheetText::of(const TrustPrompt& prompt) {
    switch (variantOf(prompt)) {
    case Variant::firstMeeting:
        return {"lock.shield", false, QStringLiteral("Trust this server?"),
                Sentence::of("%1 uses its own certificate, so this computer can't vouch for it. Check that "
                             "this fingerprint matches the one the server's program printed when it "
                             "started. Velmorin will remember your answer.",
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
