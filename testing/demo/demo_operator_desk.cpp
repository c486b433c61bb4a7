// The demo world's operator desk: an operator account with something in every pane of the panel:
// reports, the server's settings beside the counts it keeps itself, invite codes, member rooms, pictures
// and gallery shares waiting or decided, problems, an audit log and a letter in the host's inbox.
#include "testing/demo/demo_world.hpp"

#include "protocol/records/admin/approval_mode.hpp"

#include <QDateTime>

namespace velmorin::testing {

// Fills the admin state straight in memory, list by list, on top of the world the constructor has
// already built. It has to run after addResidents, because the entries below look up residents'
// account numbers, and it refers to the rooms addRooms makes. Assigning a list replaces whatever
// it held, so each block below is the whole starting content of its pane.
void DemoWorld::addOperatorDesk() {
    // The password was drawn at random in the constructor's initialiser list, before this body
    // runs, so it differs from one DemoWorld to the next.
    LoopbackServer::Account& desk = server_->addAccount(operatorName, operatorPassword_);
    // U+FE0F after the shield asks for its emoji form; without it some fonts draw a plain text
    // symbol.
    desk.avatar = "\U0001F6E1\uFE0F";
    LoopbackAdmin& admin = server_->admin();
    // Creating the account and listing its name as an operator are separate steps, and both use
    // operatorName so that they stay matched.
    admin.operators.insert(operatorName);
    // Read once, so that every age below is measured from the same moment and the gaps between
    // entries are exact. The times are fixed from then on: an entry an hour old at start is two
    // hours old an hour later.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Milliseconds, like now: 24 * 60 * 60 * 1000.
    constexpr int64_t day = 86'400'000;
    // The account pointer is dereferenced unchecked, so pass only names that addResidents has
    // added. Looking numbers up keeps the entries right whatever numbers the server handed out.
    const auto number = [this](const char* name) { return server_->account(name)->number; };
    // Each piece of evidence is a little older than its report: Alan's line is 3,600,000 ms old
    // and the report 3,500,000, so it was reported 100 seconds later. Keep that order when
    // changing the times. Only the second report names a room.
    admin.reports = {
        AdminReport{
            .id = 1,
            .reason = ReportReason::spam,
            .note = "Keeps sending the same link.",
            .evidence = {{.from = "Alan", .text = "Win a prize at example.net!", .at = now - 3'600'000}},
            .at = now - 3'500'000,
            .target = number("Alan"),
            .targetName = "Alan",
            .reportedAs = "Alan",
            .reporter = number("Ada"),
            .reporterName = "Ada",
            .open = true},
        AdminReport{.id = 2,
                    .reason = ReportReason::harassment,
                    .note = "Rude in the lobby.",
                    .evidence = {{.from = "Linus", .text = "Your patch is garbage.", .at = now - 7'200'000}},
                    .at = now - 7'000'000,
                    .target = number("Linus"),
                    .targetName = "Linus",
                    .reportedAs = "Linus",
                    .reporter = number("Hedy"),
                    .reporterName = "Hedy",
                    .room = std::string("The Lobby"),
                    .open = true},
    };
    // The refused sign-up has a name but no memberNumber, since no account n00b is made for
    // number() to find; Hedy's entry can carry both.
    admin.content.problems = {
        AdminProblem{.id = 1,
                     .at = now - 600'000,
                     .kind = "signup",
                     .member = std::string("n00b"),
                     .text = "A sign-up was refused: the name is taken."},
        AdminProblem{.id = 2,
                     .at = now - 1'800'000,
                     .kind = "upload",
                     .member = std::string("Hedy"),
                     .memberNumber = number("Hedy"),
                     .text = "A picture upload was larger than allowed."},
    };
    admin.countsItself = true;
    // mediaPending is written by hand and agrees with the single pending picture in
    // admin.content.media below; change the two together. The backup's last success equals its
    // last attempt, which means the latest try worked. The braces in hostWelcome are placeholders,
    // stored here unfilled.
    admin.server = AdminServerInfo{
        .downloads = {{"0.63.2", 41}, {"0.63.1", 17}},
        .topCountries = {{"GB", 12}, {"US", 9}, {"AT", 4}, {"unknown", 2}},
        .mediaApprovalMode = std::string(ApprovalMode::reported),
        .mediaNewDays = 7,
        .mediaPending = 1,
        .backups =
            std::vector<BackupStatus>{
                {.kind = "litestream", .lastSuccess = now - 60'000, .lastAttempt = now - 60'000}},
        .platforms =
            std::vector<PlatformCount>{{.client = "Velmorin 0.63.2", .platform = "Linux", .count = 5},
                                       {.client = "Velmorin 0.63.1", .platform = "macOS", .count = 2}},
        .rules = std::string("Be kind. No spam. Keep the Lobby friendly."),
        .minimumAge = 13,
        .hostWelcome = std::string("Welcome, {name}! You're member {number}.\n\n{rules}"),
        .galleryApprovalMode = std::string(ApprovalMode::on),
    };
    // One code still usable and one used up. Nothing here derives the status, so keep uses,
    // maxUses, usedBy and status in step: 2 of 5 uses with two names leaves three and stays
    // available, while 1 of 1 is used. The spent code sets no expiry.
    admin.invites = {
        AdminInvite{.code = "DEMO-ENGINES",
                    .createdAt = now - 5 * day,
                    .maxUses = 5,
                    .uses = 2,
                    .expiresAt = now + 25 * day,
                    .note = "For the engine club",
                    .status = "available",
                    .usedBy = {"Hedy", "Alan"},
                    .createdBy = std::string(operatorName)},
        AdminInvite{.code = "DEMO-SPENT",
                    .createdAt = now - 40 * day,
                    .maxUses = 1,
                    .uses = 1,
                    .note = "Grace's colleague",
                    .status = "used",
                    .usedBy = {"Grace"},
                    .createdBy = std::string(operatorName)},
    };
    // The rooms members made: the Workshop and the Arcade (addRooms gives them their owners).
    admin.content.rooms["workshop"] = {.createdAt = now - 200 * day};
    // The keys are the room names in lower case, "arcade" for the Arcade. The report count is set
    // by hand, not taken from admin.reports.
    admin.content.rooms["arcade"] = {.createdAt = now - 90 * day, .reports = 1};
    // One picture in each state: Hedy's, 20 minutes old, is pending, and Ada's, 20 days old, is
    // approved. Only the approved one sets holders and starter.
    admin.content.media = {
        AdminMedia{.info = {.id = "demo-prop-1",
                            .kind = std::string(MediaInfo::prop),
                            .width = 128,
                            .height = 128,
                            .bytes = 14'200,
                            .status = std::string(MediaInfo::pending)},
                   .owner = "Hedy",
                   .ownerNumber = number("Hedy"),
                   .uploadedAt = now - 1'200'000,
                   .name = std::string("Antenna"),
                   .emoji = std::string("\U0001F4E1")},
        AdminMedia{.info = {.id = "demo-prop-2",
                            .kind = std::string(MediaInfo::prop),
                            .width = 96,
                            .height = 96,
                            .bytes = 9'800,
                            .status = std::string(MediaInfo::approved)},
                   .owner = "Ada",
                   .ownerNumber = number("Ada"),
                   .uploadedAt = now - 20 * day,
                   .name = std::string("Punch card"),
                   .emoji = std::string("\U0001F3B4"),
                   .holders = 3,
                   .starter = true},
    };
    // The published share carries who decided and when, here the same moment it was shared. The
    // waiting one leaves both out, as nobody has decided on it yet.
    admin.content.gallery = {
        AdminGalleryShare{.item = {.share = "demo-share-1",
                                   .kind = "skin",
                                   .id = "org.velmorin.demo.brass",
                                   .name = "Brass Engine",
                                   .author = std::string("Ada"),
                                   .sharer = "Ada",
                                   .hash = "5f1e0c9a",
                                   .bytes = 48'213,
                                   .status = std::string(Gallery::published),
                                   .at = now - 9 * day,
                                   .gets = 14},
                          .sharerNumber = number("Ada"),
                          .decidedAt = now - 9 * day,
                          .decidedBy = std::string(operatorName)},
        AdminGalleryShare{.item = {.share = "demo-share-2",
                                   .kind = "sounds",
                                   .id = "org.velmorin.demo.radio",
                                   .name = "Radio Chirps",
                                   .author = std::string("Hedy"),
                                   .sharer = "Hedy",
                                   .hash = "a7c3e210",
                                   .bytes = 21'904,
                                   .status = std::string(Gallery::waiting),
                                   .at = now - 3'600'000},
                          .sharerNumber = number("Hedy")},
    };
    // Oldest first, 24 hours and then 12 hours ago. The announcement has no target because it
    // concerns no single member.
    admin.audit = {
        AdminAuditEntry{.at = now - 86'400'000,
                        .actor = operatorName,
                        .action = "warn",
                        .target = number("Linus"),
                        .detail = "Tone in the lobby"},
        AdminAuditEntry{.at = now - 43'200'000,
                        .actor = operatorName,
                        .action = "announce",
                        .detail = "Welcome, everyone"},
    };
    server_->writeToHost("Grace", "Hello! Can I host a compiler meetup in the Workshop?");
}

} // namespace velmorin::testing
