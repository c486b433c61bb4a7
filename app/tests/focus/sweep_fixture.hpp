#pragma once
// The sheets the focus sweeps walk, found in the project's own tables: every row of the main window's
// and the buddy list's sheet tables, with how the session brings up each row it puts up, so that a new
// row is covered without being listed and a row the sweep can't bring up fails it.
#include "app/appearance/gallery_sheet.hpp"
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::testing {

class UnderWindowManagerSheets : public UnderWindowManager {
protected:
    // How the session brings up each of its sheets here, and takes it down again, by the row's kind;
    // or, for a sheet that only comes some other way, why it is not swept here. A row the session puts
    // up that is missing here fails the sweep.
    struct Arrival {
        std::function<void()> arrive;
        std::function<void()> withdraw;
        const char* notSwept = nullptr;
    };
    std::map<std::string, Arrival> arrivals() {
        Account& account = grace->account();
        return {
            {"warning",
             {[this] { server.send("Grace", server::Warned{.by = "Linus", .level = 10}); },
              [&account] { account.setWarningNotice(std::nullopt); }}},
            {"challenge",
             {[this] {
                  server.send("Grace", server::Challenged{.id = "sweep",
                                                          .from = "Linus",
                                                          .app = "chess",
                                                          .game = "blitz",
                                                          .gameName = "Blitz",
                                                          .expiresAt = tenMinutesAhead()});
              },
              [this] { grace->apps().setChallengeInvites({}); }}},
            {"recoveryCode",
             {[&account] { account.setRecoveryCodeToShow("QUIET-KEYS-1234"); },
              [&account] { account.setRecoveryCodeToShow(std::nullopt); }}},
            {"interests",
             {[&account] { account.setFirstSignOnInterests(Interests{}); },
              [&account] { account.setFirstSignOnInterests(std::nullopt); }}},
            {"buddyRequest",
             {[this] {
                  server.send("Grace", server::BuddyRequests{.list = {{.name = "Linus", .number = 7}}});
              },
              [this] { grace->buddyList().setBuddyRequests({}); }}},
            {"notice",
             {[this] {
                  server.send("Grace", server::Error{.message = "Please read the rules.",
                                                     .code = ErrorCode::operatorNotice});
              },
              [this] { grace->operators().setOperatorNotice(std::nullopt); }}},
            // Handed over by another program, as a second start hands its links to the running client.
            {"handedAdd",
             {[this] { handOver("velmorin://add/Moss"); }, [this] { withdraw<AddBuddySheet>(); }}},
            {"gallery",
             {[this] { handOver("velmorin://gallery/abcdefgh"); }, [this] { withdraw<GallerySheet>(); }}},
            {"trust", {{}, {}, "it asks during a sign-on over TLS to a server whose certificate changed"}},
        };
    }

    // Every row of the main window's and the buddy list's sheet tables that the session puts up, with
    // how it arrives; a row the table above has no way to bring up fails the sweep.
    struct SessionSheet {
        std::string kind;
        SheetTable* table;
        const Arrival* arrival;
    };
    std::vector<SessionSheet> sessionSheets(const std::map<std::string, Arrival>& table) const {
        std::vector<SessionSheet> found;
        for (SheetTable* sheets : {&main->findChild<MainWindow*>()->sheets(), &list().sheets()}) {
            for (const SheetRow& row : sheets->rows()) {
                if (row.opening == WindowOpening::byMember) {
                    continue;
                }
                const auto arrival = table.find(row.kind);
                if (arrival == table.end()) {
                    ADD_FAILURE() << "the sweep has no way to bring up the sheet " << row.kind;
                } else if (arrival->second.notSwept == nullptr) {
                    found.push_back({row.kind, sheets, &arrival->second});
                }
            }
        }
        return found;
    }

    // What a later start of the program does with a link it was given: the running client's main window
    // comes forward without the keys and takes the link.
    void handOver(const char* link) {
        windows->open("main", std::nullopt, WindowOpening::bySession);
        main->findChild<MainWindow*>()->openURL(QUrl(QString::fromLatin1(link)));
    }

    // A sheet of a link handed over has nothing of the session's to withdraw: it goes as the member's
    // Cancel would, shown or still waiting.
    template <typename Sheet> void withdraw() {
        if (auto* sheet = qobject_cast<Sheet*>(list().sheets().sheet())) {
            sheet->reject();
        }
    }

    // Where the keys are, for a failure to say.
    static std::string keysAt() {
        const QWidget* window = QApplication::activeWindow();
        const QWidget* widget = QApplication::focusWidget();
        return "the keys are with " + (window != nullptr ? window->objectName().toStdString() : "no window") +
               " / " + (widget != nullptr ? widget->objectName().toStdString() : "no widget");
    }
};

} // namespace velmorin::testing
