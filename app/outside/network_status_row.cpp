/*
 * Shows how an outside account stands while it is not online and lets the member sign it on. The
 * constructor builds the child widgets once; from then on refresh decides which of them show and
 * what the state line says, at construction and on each stateChanged. The countdown's words come
 * from a function given to ScreenClock, so refresh only shows or hides that label and has it made
 * again. The connection is held weakly and may go first, but networks_ must outlive the row.
 */
#include "app/outside/network_status_row.hpp"

#include "app/appearance/theme.hpp"
#include "app/outside/network_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/outside/networks.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

// The children are made without a parent and get one from the layouts; the two labels in texts get
// theirs only when addLayout puts texts into row.
NetworkStatusRow::NetworkStatusRow(Networks& networks, NetworkConnection& network, QWidget* parent)
    : QWidget(parent), networks_(networks), network_(&network), spinner_(new BusySpinner(12)),
      mark_(new QLabel), text_(new WrappingLabel), countdown_(new WrappingLabel),
      signOn_(new QPushButton(QStringLiteral("Sign On"))) {
    setObjectName(QStringLiteral("networkStatusRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    row->addWidget(spinner_, 0, Qt::AlignTop);
    PaletteRules::picture(*mark_, [mark = mark_](const QPalette& palette) {
        return Symbols::pixmap("exclamationmark.triangle.fill", 12, Theme::orange(palette),
                               mark->devicePixelRatioF());
    });
    row->addWidget(mark_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    text_->setObjectName(QStringLiteral("statusText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    TextStyles::give(*text_, TextRole::caption);
    texts->addWidget(text_);
    countdown_->setObjectName(QStringLiteral("countdown"));
    // "Trying again in …" takes a second line where a narrow list beside the Sign On button would cut it,
    // and holds that line's height: a plain label's wrapping never reached the window's least height.
    countdown_->setWordWrap(true);
    TextStyles::give(*countdown_, TextRole::caption2);
    countdown_->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(countdown_);
    row->addLayout(texts, 1);
    signOn_->setObjectName(QStringLiteral("signOn"));
    TextStyles::give(*signOn_, TextRole::caption);
    row->addWidget(signOn_, 0, Qt::AlignTop);
    // network_ turns null once the connection is destroyed, and a click then does nothing.
    connect(signOn_, &QPushButton::clicked, this, [this] {
        if (network_ != nullptr) {
            networks_.signOn(network_->id());
        }
    });
    // Counted on the connection's own clock, the one its retry waits on, each second it is shown.
    const QPointer<NetworkConnection> connection(&network);
    // Both functions hold their own weak pointer and test it at each call, since the connection
    // can go while the label is still followed.
    ScreenClock::follow(
        *countdown_, ScreenClock::Cadence::second,
        [connection](Date now) {
            const bool due = connection != nullptr && connection->state().retryAt.has_value();
            return due ? qs(NetworkBarRules::countdown(*connection->state().retryAt, now)) : QString();
        },
        [connection] { return connection != nullptr ? connection->now() : ScreenClock::now(); });
    connect(&network, &NetworkConnection::stateChanged, this, &NetworkStatusRow::refresh);
    // stateChanged tells only of later changes, so the present state is read once here.
    refresh();
}

QString NetworkStatusRow::text() const {
    return text_->text();
}

QString NetworkStatusRow::countdown() const {
    // isHidden follows what refresh set on this label, so the text can be read before the window
    // is on screen, when isVisible would still be false.
    return countdown_->isHidden() ? QString() : countdown_->text();
}

void NetworkStatusRow::refresh() {
    if (network_ == nullptr) {
        return;
    }
    using Kind = NetworkConnection::State::Kind;
    const NetworkConnection::State& state = network_->state();
    const bool connecting = state.kind == Kind::connecting;
    const bool failed = state.kind == Kind::failed;
    // Connecting shows the spinner without Sign On, failed the mark with it. Any other kind reads
    // "Signed off", even online, so the row suits only accounts that are not online.
    spinner_->setVisible(connecting);
    mark_->setVisible(failed);
    signOn_->setVisible(!connecting);
    if (connecting || failed) {
        // The server's words, as they are: cut to a few lines, the whole in the tooltip.
        FailureLine::show(*text_, state.text, FailureLine::Visibility::kept);
    } else {
        text_->setText(QStringLiteral("Signed off"));
        // Drops the tooltip an earlier failure left.
        text_->setToolTip(QString());
    }
    text_->setForegroundRole(failed ? QPalette::WindowText : QPalette::PlaceholderText);
    const bool counting = failed && state.retryAt.has_value();
    countdown_->setVisible(counting);
    // Made again from the retry just set.
    ScreenClock::refresh(*countdown_);
}

} // namespace velmorin
