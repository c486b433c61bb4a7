/*
 * Builds a window with a member search above and random pairing below, and sends both requests
 * through the buddy list. Their answers come back in callbacks that hold the window by QPointer. A
 * search's answer is written to the shared fields and the list model first, and showResults() then
 * redraws from those, so code that changes them has to call it afterwards. The first show event
 * starts the first search or puts the preview in its place. Profiles and conversations are opened
 * through open_, which the creator of the window supplies.
 */
#include "app/people/find_people_window.hpp"

#include "app/frame/member_request.hpp"
#include "app/widgets/layout/spanning_rows.hpp"
#include "app/widgets/sizes/face_sizes.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/people/find_people_rules.hpp"
#include "app/people/member_row.hpp"
#include "app/people/profile_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/country_picker.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/layout/wrapping_row.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {

// Only builds and connects the widgets; the first search waits for showEvent(). Models holds
// references, so the buddy list, account and conversations must outlive the window.
FindPeopleWindow::FindPeopleWindow(Models models, Opener open, std::string initialQuery,
                                   std::optional<std::vector<MemberSummary>> preview, QWidget* parent)
    : QWidget(parent), models_(models), open_(std::move(open)), initialQuery_(std::move(initialQuery)),
      preview_(std::move(preview)) {
    setObjectName(QStringLiteral("findPeopleWindow"));
    setWindowTitle(QStringLiteral("Find People"));
    LeastSize::atLeast(*this, {420, 480});
    auto* column = new QVBoxLayout(this);
    // No margins here, so that the header strip and the divider reach the window's edges; the
    // search row and the Random Chat box set their own.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new HeaderStrip(QStringLiteral("Find People"), QStringLiteral("The Velmorin White Pages")));

    // The standard spacing: the column's own 0 would be inherited and the field would touch the picker.
    const int standardSpacing = std::max(6, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    // Side by side; under a face too large for the window, the toggle and the button go below the field
    // rather than cutting its prompt.
    auto* searchRow = new WrappingRow(standardSpacing);
    searchRow->setContentsMargins(10, 10, 10, 10);
    auto* fieldGroup = new QHBoxLayout;
    fieldGroup->setSpacing(standardSpacing);
    auto* actionGroup = new QHBoxLayout;
    actionGroup->setSpacing(standardSpacing);
    query_ = new QLineEdit;
    query_->setObjectName(QStringLiteral("query"));
    query_->setPlaceholderText(QStringLiteral("Name or interest"));
    query_->setToolTip(QStringLiteral("Search by name, location, or interest"));
    // Return, the country, the check box and the button all lead to search(). Only the button is
    // disabled while a search is out, so a second search can start before the first has answered.
    connect(query_, &QLineEdit::returnPressed, this, &FindPeopleWindow::search);
    fieldGroup->addWidget(query_, 1);
    country_ = new CountryPicker(QStringLiteral("Country"), QStringLiteral("Anywhere"));
    country_->setObjectName(QStringLiteral("country"));
    FaceSizes::hold(*country_, {.fixedWidth = 130});
    connect(country_, &CountryPicker::selectionChanged, this, &FindPeopleWindow::search);
    fieldGroup->addWidget(country_);
    onlineOnly_ = new QCheckBox(QStringLiteral("Online only"));
    onlineOnly_->setObjectName(QStringLiteral("onlineOnly"));
    connect(onlineOnly_, &QCheckBox::toggled, this, &FindPeopleWindow::search);
    actionGroup->addWidget(onlineOnly_);
    // At its natural size, which follows its label ("Searching…" while a search is out).
    searchButton_ = new QPushButton(QStringLiteral("Search"));
    searchButton_->setObjectName(QStringLiteral("search"));
    connect(searchButton_, &QPushButton::clicked, this, &FindPeopleWindow::search);
    actionGroup->addWidget(searchButton_);
    searchRow->addGroup(fieldGroup);
    searchRow->addGroup(actionGroup);
    column->addLayout(searchRow);

    resultsArea_ = new QStackedWidget;
    LeastSize::atLeast(*resultsArea_, {0, 200});
    model_ = new MemberListModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("results"));
    list_->setModel(model_);
    list_->setItemDelegate(new MemberRow(*model_, list_));
    SpanningRows::follow(*list_);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With this policy the view emits customContextMenuRequested instead of handling the click
    // itself, and gives the position in its viewport's coordinates, as openMenu() expects.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const MemberSummary* member = model_->member(index)) {
            open_("profile", OutsideText::lowercasedKey(member->name), WindowOpening::byMember);
        }
    });
    connect(list_, &QListView::customContextMenuRequested, this, &FindPeopleWindow::openMenu);
    // The list and the panel share one place: showResults() decides which of the two is on top,
    // and both keep their contents while hidden.
    resultsArea_->addWidget(list_);
    empty_ = new EmptyState;
    empty_->setObjectName(QStringLiteral("resultsPanel"));
    resultsArea_->addWidget(empty_);
    // The only stretch in the column: extra height goes to the results, while the rows around them
    // keep their own.
    column->addWidget(resultsArea_, 1);
    moreNote_ = new QLabel(qs(FindPeopleRules::moreNote()));
    moreNote_->setObjectName(QStringLiteral("moreNote"));
    TextStyles::give(*moreNote_, TextRole::caption);
    moreNote_->setContentsMargins(4, 4, 4, 4);
    moreNote_->setForegroundRole(QPalette::PlaceholderText);
    moreNote_->hide();
    column->addWidget(moreNote_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* random = new QWidget;
    random->setObjectName(QStringLiteral("randomChat"));
    // Gold at 8 % over the window's colour of the moment.
    PaletteRules::ground(*random, [](const QPalette& around) {
        return PaletteRules::tinted(around, Theme::current().gold(), 0.08);
    });
    auto* randomColumn = new QVBoxLayout(random);
    randomColumn->setContentsMargins(12, 12, 12, 12);
    randomColumn->setSpacing(8);
    auto* heading = new QHBoxLayout;
    auto* die = new QLabel;
    PaletteRules::symbol(*die, "die.face.5", 16, QPalette::WindowText);
    heading->addWidget(die);
    auto* title = new QLabel(QStringLiteral("Random Chat"));
    TextStyles::give(*title, TextRole::headline);
    heading->addWidget(title);
    heading->addStretch();
    randomColumn->addLayout(heading);
    auto* about = new WrappingLabel(QStringLiteral(
        "Meet someone new. You'll be matched with a random member who's online and has opted in."));
    TextStyles::give(*about, TextRole::caption);
    about->setForegroundRole(QPalette::PlaceholderText);
    randomColumn->addWidget(about);
    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(standardSpacing);
    interest_ = new QLineEdit;
    interest_->setObjectName(QStringLiteral("interest"));
    interest_->setPlaceholderText(QStringLiteral("Any interest (optional)"));
    connect(interest_, &QLineEdit::returnPressed, this, &FindPeopleWindow::findSomeone);
    findRow->addWidget(interest_, 1);
    findButton_ = new QPushButton(QStringLiteral("Find Someone"));
    findButton_->setObjectName(QStringLiteral("findSomeone"));
    connect(findButton_, &QPushButton::clicked, this, &FindPeopleWindow::findSomeone);
    findRow->addWidget(findButton_);
    randomColumn->addLayout(findRow);
    matchMessage_ = new WrappingLabel(QString());
    matchMessage_->setObjectName(QStringLiteral("matchMessage"));
    TextStyles::give(*matchMessage_, TextRole::caption);
    // A hidden label takes no room in the layout, so there is no gap until an answer to
    // findSomeone() brings text.
    matchMessage_->hide();
    randomColumn->addWidget(matchMessage_);
    hint_ = new WrappingLabel(
        QStringLiteral("Others can't find you for Random Chat until you turn it on in your profile."));
    hint_->setObjectName(QStringLiteral("randomChatHint"));
    TextStyles::give(*hint_, TextRole::caption2);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    randomColumn->addWidget(hint_);
    column->addWidget(random);

    connect(&models_.buddyList, &BuddyList::profilesChanged, this, &FindPeopleWindow::updateHint);
    // One profile's change matters to the hint only when it is the member's own. The screen name
    // is read again at each signal, so the comparison follows a rename.
    connect(&models_.buddyList, &BuddyList::profileChanged, this, [this](const std::string& key) {
        if (key == unicode::lowercased(models_.account.screenName())) {
            updateHint();
        }
    });
    // Both run once by hand, as no signal has come yet: the hint goes by the profiles already
    // held, and the results area starts on the empty list because searched_ is still false.
    updateHint();
    showResults();
}

void FindPeopleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once per opening: a window restored from the dock or raised again keeps what the member typed.
    if (appeared_) {
        return;
    }
    appeared_ = true;
    // Must come before search(), which reads its text from the field. Setting the text doesn't
    // emit returnPressed, so this line starts no search of its own.
    query_->setText(qs(initialQuery_));
    if (preview_) {
        model_->setMembers(*preview_);
        // Marked as searched so that an empty preview shows a panel instead of a blank list. A
        // preview sends no request, neither for members nor for the profile.
        searched_ = true;
        showResults();
        return;
    }
    search();
    // The hint stays hidden until the member's own profile is among the buddy list's profiles, so
    // it is asked for here.
    models_.buddyList.loadProfile(models_.account.screenName());
}

// Each call takes the next number and its callback keeps it. For example, Return sends search 1
// and ticking the box sends search 2: if answer 2 comes first it is shown, and answer 1 is dropped
// because 1 is no longer searches_.
void FindPeopleWindow::search() {
    const int64_t number = ++searches_;
    searching_ = true;
    // Redraws for the button only. The old rows or the old failure stay up until the new answer
    // replaces them.
    showResults();
    const std::string sent = unicode::trimmedBlanks(query_->text().toStdString());
    const std::string country = country_->selection();
    // The answer may come after the window is gone. The callback captures this pointer, which
    // turns null then, and not the window itself.
    QPointer<FindPeopleWindow> self(this);
    models_.buddyList.searchMembers(sent, onlineOnly_->isChecked(),
                                    country.empty() ? std::nullopt : std::optional<std::string>(country),
                                    [self, number, sent](const Answer<BuddyList::SearchPage>& answer) {
                                        // A later search has gone out since: its answer decides what shows.
                                        if (!self || number != self->searches_) {
                                            // searching_ is left alone here, since it now belongs
                                            // to the newer search.
                                            return;
                                        }
                                        self->searching_ = false;
                                        self->searched_ = true;
                                        // The text as it was sent, not as the field reads now: the
                                        // member may have typed on while waiting.
                                        self->searchedFor_ = sent;
                                        // Asked before std::get below, which throws when the
                                        // answer holds a refusal instead of a page.
                                        if (const Sentence* refusal = refusalOf(answer)) {
                                            self->error_ = *refusal;
                                            self->model_->setMembers({});
                                            // Without this, the note about more results from an
                                            // earlier search would stay under the failure panel.
                                            self->more_ = false;
                                        } else {
                                            const auto& page = std::get<BuddyList::SearchPage>(answer);
                                            // An error left standing would win over the new rows,
                                            // as the panel rules test it first.
                                            self->error_.reset();
                                            self->model_->setMembers(page.members);
                                            self->more_ = page.more;
                                        }
                                        self->showResults();
                                    });
}

// Works out the button, the note and the panel from the fields alone, so it can be called at any
// time and in any state.
void FindPeopleWindow::showResults() {
    searchButton_->setText(searching_ ? QStringLiteral("Searching\u2026") : QStringLiteral("Search"));
    searchButton_->setEnabled(!searching_);
    moreNote_->setVisible(more_);
    using Panel = FindPeopleRules::Panel;
    // The country and the check box are read as they stand, since a change to either starts a new
    // search at once. The text can change without one, so searchedFor_ is used for it.
    const Panel panel = FindPeopleRules::panel({.error = error_.has_value(),
                                                .searched = searched_,
                                                .empty = model_->members().empty(),
                                                .searchedFor = searchedFor_,
                                                .country = country_->selection(),
                                                .onlineOnly = onlineOnly_->isChecked()});
    switch (panel) {
    case Panel::cantSearch:
        // This panel is chosen only when error_ has a value, so it can be read here.
        empty_->showReason("exclamationmark.triangle", QStringLiteral("Can't Search"), *error_);
        break;
    case Panel::nobodyFound:
        empty_->show("magnifyingglass", QStringLiteral("Nobody Found"),
                     QStringLiteral("Try another name, place, or interest, or a different country."));
        break;
    case Panel::nobodyListed:
        empty_->show("person.2", QStringLiteral("Nobody Listed Yet"),
                     QStringLiteral("Members who list themselves in the White Pages show up here."));
        break;
    case Panel::list:
        break;
    }
    // The cast gives both branches a common type, which the two unrelated widget pointers lack.
    // The panel's words were set above, before it comes into view.
    resultsArea_->setCurrentWidget(panel == Panel::list ? static_cast<QWidget*>(list_) : empty_);
}

void FindPeopleWindow::findSomeone() {
    matching_ = true;
    findButton_->setText(QStringLiteral("Looking\u2026"));
    findButton_->setEnabled(false);
    // The last attempt's outcome goes away first, so it can't be read as the answer to this one.
    matchMessage_->hide();
    // An interest of blanks only becomes empty here and is sent as no interest at all, not as an
    // empty text to match.
    const std::string interest = unicode::trimmedBlanks(interest_->text().toStdString());
    QPointer<FindPeopleWindow> self(this);
    // Taken before the request goes out and carried to the answer, where opening() judges how the
    // IM window may open.
    const MemberRequest request = MemberRequest::now();
    models_.buddyList.findRandomPartner(
        interest.empty() ? std::nullopt : std::optional<std::string>(interest),
        [self, request](const Answer<MemberSummary>& answer) {
            if (!self) {
                return;
            }
            // The button is restored before the outcome is looked at, so that a refusal and a
            // match both leave it ready for another try.
            self->matching_ = false;
            self->findButton_->setText(QStringLiteral("Find Someone"));
            self->findButton_->setEnabled(true);
            if (const Sentence* refusal = refusalOf(answer)) {
                FailureLine::show(*self->matchMessage_, *refusal, FailureLine::Visibility::kept);
                self->matchMessage_->show();
                return;
            }
            const auto& partner = std::get<MemberSummary>(answer);
            self->matchMessage_->setText(qs(FindPeopleRules::matched(partner)));
            self->matchMessage_->show();
            self->open_("im", OutsideText::lowercasedKey(partner.name), request.opening());
        });
}

// Profiles are kept under lowercased screen names, so the member's own name is lowercased for the
// lookup. When it isn't found, null is passed and the hint hides.
void FindPeopleWindow::updateHint() {
    const auto& profiles = models_.buddyList.profiles();
    const auto own = profiles.find(unicode::lowercased(models_.account.screenName()));
    hint_->setVisible(FindPeopleRules::showsRandomChatHint(own != profiles.end() ? &own->second : nullptr));
}

void FindPeopleWindow::openMenu(const QPoint& at) {
    const MemberSummary* member = model_->member(list_->indexAt(at));
    // A click below the last row gives an index without a member, and no menu opens.
    if (member == nullptr) {
        return;
    }
    // The actions keep copies of the name, key and number. The member pointer leads into the
    // model, whose rows a search answer may replace while the menu is open.
    const std::string name = OutsideText::bytes(member->name);
    const std::string key = unicode::lowercased(name);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memberMenu"));
    // Each click builds a new menu, so it deletes itself on closing; otherwise they would pile up
    // under the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A result carries the member's number: what it opens is that account's, wherever the name leads now.
    const int64_t number = member->number;
    menu->addAction(QStringLiteral("Get Info"), this, [this, key, number] {
        // By name the server gives whoever holds the name now, by number only what the client holds:
        // the number where the name is known to lead to another account.
        const std::optional<int64_t> leadsTo = models_.buddyList.accountOf(key);
        // Looked up when the action is chosen, not when the menu opens. For a result "ann" with
        // number 7, an accountOf() of 9 opens the profile by number 7; an answer of 7, or none,
        // opens it by "ann".
        open_("profile", leadsTo && *leadsTo != number ? ProfileRules::numberKey(number) : key,
              WindowOpening::byMember);
    });
    menu->addAction(QStringLiteral("Send Message"), this, [this, name, number] {
        // The conversation may be kept under something other than this name. If "ann" comes back
        // for "Ann", the window opens with "Ann"; anything else that comes back is used as it is.
        const std::string conversation = models_.conversations.conversationWith(name, number);
        // The name's own conversation opens titled as the result spells the name.
        open_("im", conversation == unicode::lowercased(name) ? name : conversation, WindowOpening::byMember);
    });
    // Buddies are looked up by the lowercased key, so a result spelled in other capitals still
    // counts as already added.
    if (!models_.buddyList.buddies().contains(key)) {
        menu->addAction(QStringLiteral("Add Buddy"), this,
                        [this, name] { models_.buddyList.addBuddy(name); });
    }
    PopupPlacement::popUp(*menu, *list_->viewport(), at);
}

} // namespace velmorin
