#pragma once
// Ada and Grace on the loopback server, with Ada's windows opened as the main window opens them (the
// session's IM and group-chat windows through one registry) and the application's menus: for the tests
// of floods the member did not ask for.
#include "app/frame/window_registry.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace velmorin::testing {

class FloodTest : public TwoMembersTest {
protected:
    void SetUp() override {
        TwoMembersTest::SetUp();
        windows = std::make_unique<WindowRegistry>(*ada, *ada.defaults);
        ada->setOpenIMWindow([this](const std::string& name, WindowOpening opening) {
            windows->open("im", unicode::lowercased(name), opening);
        });
        ada->setOpenGroupChatWindow([this](const std::string& id, WindowOpening opening) {
            windows->open("groupchat", id, opening);
        });
        menus = std::make_unique<AppMenus>(
            SessionModels::appMenus(*ada), *ada.defaults,
            MenuCommands{
                .openWindow = [this](const std::string& id,
                                     const std::optional<std::string>& value) { windows->open(id, value); },
                .quit = [] {}});
    }

    void TearDown() override {
        menus.reset();
        windows.reset();
        TwoMembersTest::TearDown();
    }

    // The windows open now whose content is a `Window`.
    template <class Window> std::size_t open() const {
        std::size_t count = 0;
        for (QWidget* window : windows->windows()) {
            count += window->isVisible() && window->findChild<Window*>() != nullptr ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<WindowRegistry> windows;
    std::unique_ptr<AppMenus> menus;
};

} // namespace velmorin::testing
