// The operators' panel signed on to the loopback server, every admin query answered with one answer
// made from the records' own field tables — reports and their evidence, members, invites, the audit
// log, the server's figures, pictures, rooms, the inbox, problems and gallery shares — with every text
// field filled with one hostile value: whatever the value, each pane shows it as its own characters,
// nothing takes it for markup or a mnemonic, no sentence of the pane's words breaks around it, no row,
// cell or detail grows past a few lines for it, and a copy gives it back as it was sent. A new field of an
// admin record joins the sweep by being in its record's table.
#include "app/admin/admin_panes.hpp"
#include "app/admin/admin_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/outside_text_support.hpp"
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QDeadlineTimer>
#include <QTimer>

#include <deque>
#include <map>
#include <set>

namespace velmorin {
namespace {

using testing::AdminTest;

// Every record an admin query is answered with filled, each text field the value and a running
// number (so that ids and names differ from field to field).
AdminData everyRecord(const std::string& value) {
    const auto text = [&value](int64_t counter) { return value + ' ' + std::to_string(counter); };
    return testing::SampleMaker(testing::Filling::everything, text).make<AdminData>();
}

// The answer to a query of a kind, as the server gives it: the records of the field the kind names,
// and those that come with them (the record's own comments say which).
AdminData answerTo(const AdminData& every, std::string_view kind) {
    static const std::map<std::string_view, std::string_view> companions{{"media", "appsWaiting"},
                                                                         {"rooms", "categories"}};
    const auto companion = companions.find(kind);
    AdminData answer;
    forEachField<AdminData>([&](const auto& f) {
        if (f.name == kind || (companion != companions.end() && f.name == companion->second)) {
            answer.*(f.member) = every.*(f.member);
        }
    });
    return answer;
}

// The value as long as the longest answer, one line on the wire, can carry it: a line over the
// client's limit drops the connection, as it should, so a 10,000-character value in every field of
// every record is cut to what fits, found from the answers' encoded size.
std::string carried(std::string value) {
    constexpr auto limit = static_cast<std::size_t>(LineCodec::maxIncomingLineBytes);
    for (;;) {
        const AdminData every = everyRecord(value);
        std::size_t longest = 0;
        forEachField<AdminData>([&](const auto& f) {
            const ServerMessage answer(server::AdminDataMessage{.data = answerTo(every, f.name)});
            longest = std::max(longest, LineCodec::encode(answer, int64_t{1} << 40).size());
        });
        if (longest < limit || value.empty()) {
            return value;
        }
        // The answer grows with the value: shorter in proportion, a little more for the records' own words.
        std::size_t length = value.size() * (limit / 10 * 9) / longest;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) {
            --length;
        }
        value.resize(length);
    }
}

// A picture's name for a pane: "admin-<what>-<its title>".
QString pictureName(const char* what, AdminPane pane) {
    return QStringLiteral("admin-%1-%2")
        .arg(QString::fromLatin1(what),
             QString::fromUtf8(AdminPanes::row(pane).title.data(),
                               static_cast<qsizetype>(AdminPanes::row(pane).title.size()))
                 .toLower()
                 .replace(u' ', u'-'));
}

// Whether the text comes on screen within the time a pane takes at most, looked for after each event:
// qWaitFor's pause between its looks, over the sweep's ninety loads, would take seconds.
bool comesOnScreen(const std::string& text, int milliseconds = 20'000) {
    const QDeadlineTimer deadline(milliseconds);
    // Something to wake for, so that the deadline is seen when nothing else comes.
    QTimer tick;
    tick.start(50);
    while (!testing::onScreen(text)) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Each list's and table's first row chosen, as an operator chooses one, so that its detail shows too.
void chooseFirstRows(QWidget& window) {
    for (auto* view : window.findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->model() != nullptr && view->model()->rowCount() > 0 &&
            view->selectionModel() != nullptr && !view->currentIndex().isValid()) {
            view->setCurrentIndex(view->model()->index(0, 0));
        }
    }
}

class OutsideTextAdminTest : public AdminTest {
protected:
    // Every query a pane makes as it appears and loads, answered with the records of its kind: one
    // answer with every record would be larger than a connection takes.
    void answerEveryQuery(const AdminData& every) {
        std::deque<testing::ScriptedAnswer>& scripted = server.admin().scripted;
        scripted.clear();
        forEachField<AdminData>([&](const auto& f) {
            const std::string kind(f.name);
            for (int query = 0; query < 2; ++query) {
                scripted.push_back({[kind](const ClientMessage& message) {
                                        const auto* asked = std::get_if<client::AdminQueryMessage>(&message);
                                        return asked != nullptr && asked->query.kind == kind;
                                    },
                                    ServerMessage(server::AdminDataMessage{.data = answerTo(every, kind)})});
            }
        });
    }
};

TEST_F(OutsideTextAdminTest, EveryPaneShowsEveryRecordFilledWithHostileTextAsItCame) {
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    // At the size the window kinds' table opens it at.
    window.resize(WindowKind::find("admin")->size);
    window.show();
    for (const testing::HostileValue& value : testing::hostileValues()) {
        SCOPED_TRACE(value.name);
        const std::string text = carried(value.text);
        const AdminData data = everyRecord(text);
        std::vector<std::string> faults;
        for (const AdminPaneRow& row : AdminPanes::rows()) {
            const AdminPane pane = row.pane;
            answerEveryQuery(data);
            // Made afresh as it is selected, the pane loads.
            window.select(pane);
            ASSERT_TRUE(comesOnScreen(testing::markerOf(text)))
                << "pane " << static_cast<int>(pane) << " shows the records";
            testing::settle();
            chooseFirstRows(window);
            testing::settle();
            // Only markup can be drawn as markup: the tooltips, which take most of the time, for it alone.
            const bool markup = testing::holdsOutsideMarkup(QString::fromStdString(text));
            std::vector<std::string> found =
                testing::faultsOnScreen(markup ? testing::Hovers::everySpot : testing::Hovers::none);
            for (std::vector<std::string> more :
                 {testing::unshownOnScreen(), testing::splitSentences(text), testing::brokenParagraphs(),
                  testing::cutItemsOnScreen(text), testing::copiedAsShown(text),
                  testing::oversizedOnScreen(QString::fromStdString(testing::markerOf(text)))}) {
                found.insert(found.end(), more.begin(), more.end());
            }
            for (const std::string& fault : found) {
                faults.push_back(std::to_string(static_cast<int>(pane)) + ": " + fault);
            }
            // The pictures of the value that most tries a pane's bounds, to look at.
            if (value.text.starts_with("HXw")) {
                testing::saveLightAndDarkScreenshots(window, pictureName("long-word", pane));
            }
        }
        // Each fault once, so that none is lost past the printer's limit.
        const std::set<std::string> kinds(faults.begin(), faults.end());
        EXPECT_TRUE(kinds.empty()) << ::testing::PrintToString(
            std::vector<std::string>(kinds.begin(), kinds.end()));
    }
}

// Every pane of the sidebar's table whose loads the server refuses with a 10,000-character error: the
// pane says why in a few lines, ending in an ellipsis, with the whole error as its tooltip, shown cut
// beside the pointer; the label keeps every character the server sent.
TEST_F(OutsideTextAdminTest, EveryPaneShowsARefusalCutWithTheWholeInItsTooltip) {
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    // At the size the window kinds' table opens it at.
    window.resize(WindowKind::find("admin")->size);
    window.show();
    const std::string refusal = "HXf \u202E\u009C " + std::string(10'000, 'w') + " the end";
    const QString sent = QString::fromStdString(refusal);
    int saying = 0;
    for (const AdminPaneRow& row : AdminPanes::rows()) {
        SCOPED_TRACE(std::string(row.title));
        std::deque<testing::ScriptedAnswer>& scripted = server.admin().scripted;
        scripted.clear();
        for (int query = 0; query < 4; ++query) {
            scripted.push_back({[](const ClientMessage& message) {
                                    return std::holds_alternative<client::AdminQueryMessage>(message);
                                },
                                ServerMessage(server::Error{.message = refusal})});
        }
        window.select(row.pane);
        // The pane it replaced, which may say the same, goes first.
        testing::settle();
        // A pane that takes a refusal for an empty list (the inbox) says nothing of it.
        if (!comesOnScreen("HXf", 8'000)) {
            continue;
        }
        testing::settle();
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->text().contains(QStringLiteral("HXf"))) {
                continue;
            }
            ++saying;
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().left(40).toStdString();
            EXPECT_LT(label->text().size(), 400);
            EXPECT_EQ(PlainByDefault::sentText(*label).text, sent);
            EXPECT_EQ(label->toolTip(), sent);
            const QLabel* tip = testing::hover(*label, label->rect().center());
            ASSERT_NE(tip, nullptr);
            EXPECT_LE(tip->text().size(),
                      OutsideText::tipBounds.characters + 2 * OutsideText::tipBounds.lines);
            QToolTip::hideText();
        }
        const std::vector<std::string> oversized = testing::oversizedOnScreen(QStringLiteral("HXf"));
        EXPECT_TRUE(oversized.empty()) << ::testing::PrintToString(oversized);
        testing::saveLightAndDarkScreenshots(window, pictureName("refusal", row.pane));
    }
    EXPECT_GE(saying, 8) << "the panes that load their records say why they couldn't";
}

} // namespace
} // namespace velmorin
