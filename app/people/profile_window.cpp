/*
 * Shows one member's profile as one of three stacked pages: the details, a reason why there are
 * none, or a spinner. rebuild() carries the models to the screen: it reads profile, presence and
 * error, lets ProfileRules pick the page, and has details() build the details page anew. Signals
 * from the buddy list, the operators and the account lead there, except that a change of blocks
 * only refills the menu and the minute clock only rewords the status line. The profile is looked
 * up again under key_ whenever it is needed. refresh() asks for a load and leaves showing the
 * result to those signals.
 */
#include "app/people/profile_window.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/people/edit_profile_sheet.hpp"
#include "app/people/head_to_head_row.hpp"
#include "app/people/interest_chip.hpp"
#include "app/people/profile_rules.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/controls/classic_badge.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/controls/host_mark.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "protocol/records/countries/countries.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

std::string memberLocale() {
    return TimeTexts::localeName();
}

QColor toneColor(ProfileRules::StatusLine::Tone tone, const QPalette& palette) {
    using Tone = ProfileRules::StatusLine::Tone;
    switch (tone) {
    case Tone::orange:
        return Theme::orange(palette);
    case Tone::yellow:
        return Theme::yellow(palette);
    case Tone::green:
        return Theme::green(palette);
    case Tone::secondary:
        return PaletteRules::secondary(palette);
    }
    // The switch returns for each tone it names; a value outside them is drawn in the ordinary
    // text colour.
    return palette.color(QPalette::WindowText);
}

// A fact of the identity column: an icon (a symbol, a text, or a widget) and a wrapping text.
QWidget* factRowOf(QWidget* icon, WrappingLabel* label, const PaletteRules::Rule& ink,
                   const QString& objectName) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (icon != nullptr) {
        line->addWidget(icon, 0, Qt::AlignTop);
    }
    // The label is named after its row, "statusLine" giving "statusLineText". rewordStatus() finds
    // the label by that name, so the suffix and the search there have to change together.
    label->setObjectName(objectName + QStringLiteral("Text"));
    TextStyles::give(*label, TextRole::callout);
    // Callers pass a null rule to leave the label in its ordinary colour.
    if (ink) {
        PaletteRules::ink(*label, ink);
    }
    // The label takes the width the icon leaves, which is the width it wraps in.
    line->addWidget(label, 1);
    return row;
}
// A place, a country or a status line is the member's own words: cut to a line's length, whole in a copy.
QWidget* factRow(QWidget* icon, const QString& words, const PaletteRules::Rule& ink,
                 const QString& objectName) {
    auto* label = new WrappingLabel;
    PlainByDefault::setCutText(*label, words, OutsideText::Shape::line, OutsideText::lineBounds);
    return factRowOf(icon, label, ink, objectName);
}
QWidget* factRow(QWidget* icon, const OutsideWords& words, const PaletteRules::Rule& ink,
                 const QString& objectName) {
    auto* label = new WrappingLabel;
    PlainByDefault::setCutText(*label, words, OutsideText::Shape::line, OutsideText::lineBounds);
    return factRowOf(icon, label, ink, objectName);
}

QLabel* symbolIcon(std::string_view symbol, PaletteRules::Rule ink) {
    auto* icon = new QLabel;
    PaletteRules::symbol(*icon, symbol, 14, std::move(ink));
    // The box is larger than the symbol and the symbol is centred in it, so the texts beside
    // symbols of different widths start at the same place.
    LeastSize::picture(*icon, {16, 18});
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QLabel* textIcon(const QString& value) {
    auto* icon = new QLabel(value);
    // QLabel guesses the format by default and would draw a value that looks like markup as rich
    // text.
    icon->setTextFormat(Qt::PlainText);
    TextStyles::give(*icon, TextRole::callout);
    return icon;
}

} // namespace

// name_ keeps the text as the opener gave it, for the title, for the load request and for telling
// a number from a name. key_ is the form the models are searched by. Opened with "Ann" they are
// "Ann" and "ann"; opened with "#1005" they are "#1005" and "1005".
ProfileWindow::ProfileWindow(Models models, Opener open, ReportHook report, const std::string& key,
                             QWidget* parent)
    : QWidget(parent), models_(std::move(models)), open_(std::move(open)), report_(std::move(report)),
      name_(key), key_(ProfileRules::key(key)) {
    setObjectName(QStringLiteral("profileWindow"));
    LeastSize::atLeast(*this, {340, 360});
    links_ = new LinkWarning(this, models_.server);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new HeaderStrip(QString(), std::nullopt, this);
    column->addWidget(header_);
    pages_ = new QStackedWidget(this);
    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("profileScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The order of adding gives the page numbers that rebuild() switches to: 0 for the details, 1
    // for the reason, 2 for the spinner.
    pages_->addWidget(scroll_);
    empty_ = new EmptyState(pages_);
    empty_->setObjectName(QStringLiteral("noProfile"));
    pages_->addWidget(empty_);
    auto* loading = new QWidget(pages_);
    loading->setObjectName(QStringLiteral("loading"));
    auto* spin = new QVBoxLayout(loading);
    spin->addWidget(new BusySpinner(24, loading), 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    column->addWidget(pages_, 1);
    // The menu belongs to the window and not to the details page. The button there only borrows
    // it, so it outlasts each page that is thrown away.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("profileMenu"));

    connect(&models_.buddyList, &BuddyList::profilesChanged, this, &ProfileWindow::rebuild);
    // Only its own member's profile rebuilds the page: others' come and go unseen.
    connect(&models_.buddyList, &BuddyList::profileChanged, this, [this](const std::string& changed) {
        if (changed == key_) {
            rebuild();
        }
    });
    connect(&models_.buddyList, &BuddyList::profileErrorsChanged, this, &ProfileWindow::rebuild);
    // This signal doesn't say who changed, so the presence now is compared with the copy taken at
    // the last rebuild. Becoming a buddy or ceasing to be one counts as a change too, as one side
    // is then empty; that is what makes the Add Buddy button come and go.
    connect(&models_.buddyList, &BuddyList::buddiesChanged, this, [this] {
        const Presence* now = buddy();
        if ((now != nullptr ? std::optional<Presence>(*now) : std::nullopt) != shownBuddy_) {
            rebuild();
        }
    });
    // Compared with the profile's name and not with key_: a window opened as "#1005" has the key
    // "1005", which is not the name the member goes by. Without a profile no presence is on
    // screen, so there is nothing to update.
    connect(&models_.buddyList, &BuddyList::buddyChanged, this, [this](const std::string& changed) {
        if (const Profile* shown = profile();
            shown != nullptr && OutsideText::lowercasedKey(shown->name) == changed) {
            rebuild();
        }
    });
    // A block changes nothing but the wording of the menu, so the page, its scroll position and
    // its selection are left alone.
    connect(&models_.buddyList, &BuddyList::blockedChanged, this, &ProfileWindow::fillMenu);
    // The host line and the head-to-head row both depend on who is host.
    connect(&models_.operators, &Operators::hostChanged, this, &ProfileWindow::rebuild);
    // The member's own name decides between editing the profile and the actions offered for
    // others.
    connect(&models_.account, &Account::screenNameChanged, this, &ProfileWindow::rebuild);
    // The idle and last-seen times are worded in whole minutes. Only their words change: the rest of
    // the page, and what the member selected on it, stays.
    ScreenClock::follow(*this, ScreenClock::Cadence::minute, [this] { rewordStatus(); });
    // Fills the window before it is first shown, with a profile the client already holds or with
    // the reason or spinner page. The request itself waits for showEvent().
    rebuild();
}

// Null until a profile is held. Callers fetch the pointer anew instead of keeping it, and the
// click handlers copy out what they need.
const Profile* ProfileWindow::profile() const {
    return models_.buddyList.profileOf(key_);
}

// Goes by way of the profile, because the buddies are filed under lower-cased names and key_ may
// be a number. It follows that there is no presence to show before the profile is there, even for
// a member on the buddy list.
const Presence* ProfileWindow::buddy() const {
    const Profile* shown = profile();
    if (shown == nullptr) {
        return nullptr;
    }
    const auto& buddies = models_.buddyList.buddies();
    const auto found = buddies.find(OutsideText::lowercasedKey(shown->name));
    return found != buddies.end() ? &found->second : nullptr;
}

void ProfileWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The symbols and secondary texts are drawn in the palette's colours.
    if (event->type() == QEvent::PaletteChange) {
        rebuild();
    }
}

// Runs each time the window is shown and not just the first time. What is on screen stays there
// while the new answer is awaited.
void ProfileWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void ProfileWindow::refresh() {
    // Nothing to ask for by number: the window shows what the client holds under it.
    if (!ProfileRules::openedNumber(name_)) {
        models_.buddyList.loadProfile(name_);
    }
}

// Reads the models afresh and sets the title, header, page and menu together. It may run at any
// time, also with no profile, and picks a page in either case.
void ProfileWindow::rebuild() {
    const Profile* shown = profile();
    const Presence* presence = buddy();
    // A copy and not the pointer, because buddiesChanged has to compare the presence as it was
    // drawn with the one the list holds by then.
    shownBuddy_ = presence != nullptr ? std::optional<Presence>(*presence) : std::nullopt;
    setWindowTitle(PlainText::title(ProfileRules::title(shown, name_)));
    header_->setTitle(shown != nullptr ? Sentence::outside(shown->name) : Sentence::outside(name_));
    const auto subtitle = ProfileRules::subtitle(shown);
    header_->setSubtitle(subtitle ? std::optional<QString>(qs(*subtitle)) : std::nullopt);
    // Kept in a local for as long as the iterator into it is used.
    const auto errors = models_.buddyList.profileErrors();
    const auto error = errors.find(key_);
    // The server's reason is its own words; the app's own reason is its words.
    std::optional<Sentence> why =
        error != errors.end() ? std::optional(Sentence::said(error->second)) : std::nullopt;
    // An error from the server comes first. The reason is set even when a profile is held, which
    // does no harm as shows() prefers the profile; without one, a window opened by number goes
    // straight to the reason and not to the spinner, since refresh() asks for nothing.
    if (const std::optional<int64_t> number = ProfileRules::openedNumber(name_); number && !why) {
        why = Sentence::words(ProfileRules::unavailableByNumber(*number));
    }
    // The server's answer for the name is another account's than the one the name is known for.
    if (const std::optional<int64_t> account = models_.buddyList.accountOf(key_);
        shown == nullptr && !why && account && models_.buddyList.profiles().contains(key_)) {
        // Here an answer has arrived under this name, yet profile() gives none for it. Without a
        // reason the window would stay on the spinner, waiting for something that has already
        // come.
        why = Sentence::words(ProfileRules::unavailableByNumber(*account));
    }
    switch (ProfileRules::shows(shown != nullptr, why.has_value())) {
    case ProfileRules::Shows::profile: {
        const int scrolled = scroll_->verticalScrollBar()->value();
        // Taken out first, because setWidget() would delete the old page at once. It has to live
        // on while details() moves the head-to-head row over to the new page.
        QWidget* old = scroll_->takeWidget();
        scroll_->setWidget(details(*shown));
        if (old != nullptr) {
            // Deleted from the event loop and not here, as the rebuild may have been set off by a
            // button on this very page.
            old->deleteLater();
        }
        // Put back once the new page is in place, so that a rebuild doesn't throw the reader to
        // the top. The scroll bar limits the value to its range, so a shorter page shows its end.
        scroll_->verticalScrollBar()->setValue(scrolled);
        pages_->setCurrentIndex(0);
        break;
    }
    case ProfileRules::Shows::noProfile:
        // shows() gives noProfile only when there is an error, so why holds a value here.
        empty_->showReason("person.crop.circle.badge.questionmark", QStringLiteral("No Profile"), *why);
        pages_->setCurrentIndex(1);
        break;
    case ProfileRules::Shows::loading:
        pages_->setCurrentIndex(2);
        break;
    }
    // The items carry the name and the block state, so they follow the profile; with none the menu
    // ends up empty.
    fillMenu();
}

// Serves the first wording, called from details(), and the minute clock alike. Only the words and
// the help text change; the symbol and its colour are set in details(), so a change of the status
// itself has to come through rebuild().
void ProfileWindow::rewordStatus() {
    const Profile* shown = profile();
    if (shown == nullptr || statusLine_ == nullptr) {
        return;
    }
    const auto status = ProfileRules::status(*shown, buddy(), ScreenClock::now(), memberLocale());
    auto* text = statusLine_->findChild<QLabel*>(QStringLiteral("statusLineText"));
    // An away message may be a paragraph's worth: cut on its own, on one line, the app's words beside it.
    if (PlainByDefault::sentText(*text).text != qs(status.text.sent())) {
        // Touched only when the words differ from those last given; "Online now" stays as it is
        // minute after minute.
        PlainByDefault::setMixedText(*text, status.text);
    }
    // The empty text takes away a help text left from an earlier "Last seen".
    statusLine_->setToolTip(status.exactly ? qs(ProfileRules::longDateTime(*status.exactly, memberLocale()))
                                           : QString());
}

// Builds the page without a parent; the scroll area takes it over in rebuild(). It also points
// statusLine_ at the new row. The handlers capture copies of names and numbers and not the
// profile, which may have been replaced by the time of a click.
QWidget* ProfileWindow::details(const Profile& profile) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("profileDetails"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    const Presence* presence = buddy();
    const bool own = ProfileRules::isOwn(profile, models_.account.screenName());
    const bool host = models_.operators.isHost(OutsideText::bytes(profile.name));
    const QPalette palette = this->palette();
    const PaletteRules::Rule windowText = [](const QPalette& around) {
        return around.color(QPalette::WindowText);
    };

    // Identity: the avatar beside a column of facts.
    auto* identity = new QHBoxLayout;
    identity->setSpacing(14);
    QFont emojiFont = EmojiPicture::colourFont(font());
    emojiFont.setPixelSize(56);
    auto* avatar = new AvatarIcon(Avatar{profile.avatar, profile.icon, 72, emojiFont});
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    identity->addWidget(avatar, 0, Qt::AlignTop);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);
    const auto status = ProfileRules::status(profile, presence, ScreenClock::now(), memberLocale());
    // The tone is captured and the palette comes in as an argument, so the colour is worked out
    // for the palette in use when the rule is called.
    const PaletteRules::Rule statusInk = [tone = status.tone](const QPalette& around) {
        return toneColor(tone, around);
    };
    // The row starts empty and rewordStatus() fills it. statusLine_ has to point at the new row
    // before that call, or the words would go to the page being replaced.
    statusLine_ = factRow(symbolIcon(status.symbol, statusInk), QString(), statusInk, "statusLine");
    facts->addWidget(statusLine_);
    rewordStatus();
    if (host) {
        facts->addWidget(factRow(new HostMark, HostMark::help(), nullptr, "hostLine"));
    }
    if (profile.newMember == true) {
        facts->addWidget(new NewBadge(BadgeForm::long_), 0, Qt::AlignLeft);
    }
    if (ProfileRules::showsClassicBadge(profile, presence)) {
        // showsClassicBadge() has made sure that there is a presence and that it carries this
        // value.
        facts->addWidget(new ClassicBadge(qs(*presence->classic), BadgeForm::long_), 0, Qt::AlignLeft);
    }
    if (ProfileRules::showsHeadToHead(profile, own, host)) {
        if (headToHead_ == nullptr) {
            // Made once and then carried from page to page, so a rebuild doesn't start it over.
            // Adding the layouts to the page's column gives it the new page as parent, so it
            // doesn't go when the old page is deleted.
            headToHead_ = new HeadToHeadRow(models_.apps, OutsideText::bytes(profile.name));
        }
        facts->addWidget(headToHead_);
    }
    if (const auto memberSince = ProfileRules::memberSince(profile.memberSince, memberLocale())) {
        QWidget* since =
            factRow(symbolIcon("calendar", windowText), qs(*memberSince), nullptr, "memberSince");
        since->setToolTip(qs(ProfileRules::longDateTime(profile.memberSince, memberLocale())));
        facts->addWidget(since);
    }
    if (!profile.location.empty()) {
        facts->addWidget(
            factRow(symbolIcon("mappin.and.ellipse", windowText), profile.location, nullptr, "location"));
    }
    if (profile.country) {
        facts->addWidget(factRow(textIcon(qs(Countries::flag(*profile.country))),
                                 qs(ProfileRules::countryName(*profile.country)), nullptr, "country"));
    }
    if (profile.iconPending == true) {
        facts->addWidget(factRow(
            symbolIcon("hourglass", &PaletteRules::secondary),
            QStringLiteral("Your picture is waiting for an operator's OK. Until then, only you see it."),
            &PaletteRules::secondary, "iconPending"));
    }
    if (const auto page = ProfileRules::pageLink(profile.page)) {
        auto* link = new QPushButton(QStringLiteral("\U0001F3E0 View Page"));
        link->setObjectName(QStringLiteral("viewPage"));
        link->setFlat(true);
        PaletteRules::linkText(*link);
        // The button's own words are the same for each member, so the help text is where the
        // address can be read before a click.
        link->setToolTip(qs(*page));
        link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; }"));
        // The click hands the address to links_ and doesn't open it here.
        connect(link, &QPushButton::clicked, this, [this, address = *page] { links_->handle(address); });
        facts->addWidget(link, 0, Qt::AlignLeft);
    }
    identity->addLayout(facts, 1);
    column->addLayout(identity);

    if (!profile.interests.empty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("interestChips"));
        auto* flow = new FlowLayout(6, chips);
        for (const std::string& interest : profile.interests) {
            // The look is passed as a function that reads the theme when called, so the gold isn't
            // fixed at the moment the chip is made. An alpha of a quarter lets the background
            // through behind the text.
            auto* chip = new InterestChip(qs(interest), [] {
                QColor gold = Theme::current().gold();
                gold.setAlphaF(0.25f);
                return ChipLook{.font = TextStyles::font(TextRole::caption),
                                .horizontalPadding = 8,
                                .verticalPadding = 3,
                                .fill = gold};
            });
            chip->setToolTip(QStringLiteral("Find others into ") + qs(interest));
            // The interest is captured by value, as the loop's reference ends with the profile it
            // points into.
            connect(chip, &QAbstractButton::clicked, this, [this, interest] { open_("find", interest); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    // The list may be absent or present but empty; the heading is left out in both cases.
    if (profile.formerNames && !profile.formerNames->empty()) {
        auto* former = new QVBoxLayout;
        former->setSpacing(3);
        auto* heading = new QLabel(QStringLiteral("Previously known as"));
        TextStyles::give(*heading, TextRole::caption);
        heading->setForegroundRole(QPalette::PlaceholderText);
        former->addWidget(heading);
        for (const FormerName& name : *profile.formerNames) {
            auto* row = new QHBoxLayout;
            row->setSpacing(4);
            auto* shown = new WrappingLabel;
            PlainByDefault::setCutText(*shown, name.name, OutsideText::Shape::line, OutsideText::lineBounds);
            // Starts from the label's own font, so that only the weight differs.
            QFont medium = shown->font();
            medium.setWeight(QFont::Medium);
            shown->setFont(medium);
            row->addWidget(shown);
            auto* until = new QLabel(QStringLiteral("until ") +
                                     qs(ProfileRules::monthAndYear(name.until, memberLocale())));
            TextStyles::give(*until, TextRole::caption);
            until->setForegroundRole(QPalette::PlaceholderText);
            row->addWidget(until);
            // Takes up the spare width, which keeps the "until" text next to the name.
            row->addStretch();
            former->addLayout(row);
        }
        column->addLayout(former);
    }

    auto* box = new QGroupBox(QStringLiteral("About"));
    auto* boxColumn = new QVBoxLayout(box);
    const auto [aboutText, placeholder] = ProfileRules::about(profile, own);
    auto* about = new WrappingLabel;
    // Shown whole up to the longest about text a member can save, in its scrolling box; a server's longer
    // one is cut there.
    constexpr OutsideText::Bounds aboutBounds{.characters = static_cast<int>(Profile::maximumAbout),
                                              .lines = 60};
    // The placeholder is the app's own words and the about text is the member's, and the text
    // direction is chosen by that difference.
    PlainByDefault::setCutText(*about, qs(aboutText), OutsideText::Shape::paragraph, aboutBounds,
                               placeholder ? TextDirection::Words::app : TextDirection::Words::written);
    // The same limit as the cut above, so that the label can show each line the cut lets through.
    about->setMostLines(aboutBounds.lines);
    about->setObjectName(QStringLiteral("aboutText"));
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (placeholder) {
        about->setForegroundRole(QPalette::PlaceholderText);
    }
    boxColumn->addWidget(about);
    column->addWidget(box);

    auto* actions = new QHBoxLayout;
    if (own) {
        auto* edit = new QPushButton(QStringLiteral("Edit My Profile\u2026"));
        edit->setObjectName(QStringLiteral("editProfile"));
        connect(edit, &QPushButton::clicked, this, &ProfileWindow::editProfile);
        actions->addWidget(edit);
    } else {
        auto* send = new QPushButton(QStringLiteral("Send Message"));
        send->setObjectName(QStringLiteral("sendMessage"));
        // The number goes along with the name, since a name can come to lead to another account;
        // together they say which conversation is meant.
        connect(send, &QPushButton::clicked, this, [this, name = profile.name, number = profile.number] {
            open_("im", models_.conversations.conversationWith(OutsideText::bytes(name), number));
        });
        actions->addWidget(send);
        // Offered only while the member isn't on the list. Once added, buddiesChanged finds a
        // presence where there was none and the rebuild drops the button.
        if (presence == nullptr) {
            auto* add = new QPushButton(QStringLiteral("Add Buddy"));
            add->setObjectName(QStringLiteral("addBuddy"));
            connect(add, &QPushButton::clicked, this,
                    [this, name = profile.name] { models_.buddyList.addBuddy(OutsideText::bytes(name)); });
            actions->addWidget(add);
        }
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("blockOrReport"));
        more->setIcon(Symbols::icon("ellipsis.circle", QPalette::WindowText));
        more->setAutoRaise(true);
        // The button does nothing by itself, so a press opens the menu at once.
        more->setPopupMode(QToolButton::InstantPopup);
        AppStyle::withoutMenuArrow(*more);
        more->setToolTip(QStringLiteral("Block or report"));
        // A button with only an icon has no text for a screen reader to speak.
        more->setAccessibleName(QStringLiteral("Block or report"));
        more->setMenu(menu_);
        actions->addWidget(more);
    }
    // Pushes the Refresh button to the far end of the row.
    actions->addStretch();
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refresh"));
    reload->setIcon(Symbols::icon("arrow.clockwise", QPalette::WindowText));
    reload->setAutoRaise(true);
    reload->setToolTip(QStringLiteral("Refresh"));
    reload->setAccessibleName(QStringLiteral("Refresh"));
    connect(reload, &QToolButton::clicked, this, &ProfileWindow::refresh);
    actions->addWidget(reload);
    column->addLayout(actions);
    // Keeps the contents at the top when the window is taller than they are.
    column->addStretch();
    return page;
}

// Starts from an empty menu each time, because both the name and the block state are built into
// the items. With no profile it stays empty.
void ProfileWindow::fillMenu() {
    menu_->clear();
    const Profile* shown = profile();
    if (shown == nullptr) {
        return;
    }
    const std::string name = OutsideText::bytes(shown->name);
    const bool blocked = models_.buddyList.isBlocked(name);
    // The state is captured with the words, so the item does what its text says.
    menu_->addAction(PlainText::command(ProfileRules::blockItem(name, blocked)), this, [this, name, blocked] {
        if (blocked) {
            models_.buddyList.unblock(name);
        } else {
            models_.buddyList.block(name);
        }
    });
    menu_->addAction(PlainText::command(ProfileRules::reportItem(name)), this, [this, name] {
        if (report_) {
            // The lines are collected when the item is chosen and not when the menu is filled, so
            // the report includes what was said in between, up to the limit of evidenceLines.
            report_(ProfileRules::report(name,
                                         models_.conversations.evidence(name, Conversations::evidenceLines)));
        }
    });
}

void ProfileWindow::editProfile() {
    // One sheet at a time: a second click while it is open does nothing. The sheet deletes itself
    // when closed, so this test relies on editSheet_ going null with it.
    if (editSheet_) {
        return;
    }
    auto* sheet = new EditProfileSheet(models_.account, models_.buddyList, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    editSheet_ = sheet;
    sheet->open();
}

} // namespace velmorin
