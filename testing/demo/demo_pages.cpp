// The demo world's web pages: the app's page that the tour's Chess Club button opens, and the pages a
// server keeps on the web (house rules, privacy, password recovery) that the sign-on form and the Help
// menu open, so that every button the tour and the README point at leads somewhere.
#include "testing/demo/demo_world.hpp"

#include <stdexcept>

namespace velmorin::testing {
namespace {

WebAnswer page(const char* title, const char* body) {
    return WebAnswer{
        .body = QByteArray("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>") +
                title + " \xE2\x80\x94 Velmorin demo</title></head>\n<body><h1>" + title + "</h1>\n" + body +
                "\n</body></html>\n",
        .contentType = "text/html; charset=utf-8"};
}

} // namespace

void DemoWorld::answerPages(TestWebServer& web) {
    web.answer(QStringLiteral("/chess"),
               page("Chess Club",
                    "<p>Welcome to the demo's Chess Club. The demo world has no game tables, so no game "
                    "starts here; challenge Alan from his buddy menu to see how a challenge goes.</p>"));
    web.answer(QStringLiteral("/rules"),
               page("House Rules",
                    "<p>This is the demo world's own copy of the house rules.</p>\n<ul><li>Be kind to "
                    "the residents.</li><li>Nothing you do here leaves this computer.</li></ul>"));
    web.answer(QStringLiteral("/privacy"),
               page("Privacy",
                    "<p>The demo world keeps everything in memory on this computer, and forgets it when "
                    "the demo server stops.</p>"));
    web.answer(QStringLiteral("/recover"),
               page("Forgot your password?", "<p>In the demo world the member is <b>demo</b>, password "
                                             "<b>demo</b>; the operator's password is "
                                             "printed when the demo server starts.</p>"));
}

QUrl DemoWorld::appPage() const {
    return web_->url(QStringLiteral("/chess"));
}

std::unique_ptr<TestWebServer> DemoWorld::webServer(const std::optional<TestIdentity>& identity,
                                                    quint16 port) {
    return identity ? std::make_unique<TestWebServer>(TestWebServer::Scheme::https, identity->certificate,
                                                      identity->key, port)
                    : std::make_unique<TestWebServer>(TestWebServer::Scheme::http, QSslCertificate(),
                                                      QSslKey(), port);
}

bool DemoWorld::servePagesAt(quint16 port) {
    try {
        pages_ = webServer(identity_, port);
    } catch (const std::exception&) {
        return false;
    }
    answerPages(*pages_);
    return true;
}

} // namespace velmorin::testing
