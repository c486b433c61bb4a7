/*
 * Keeps one shared pointer for the whole process, which setCurrent() replaces and current() lends
 * out without passing on ownership.
 */
#include "clientkit/platform/client_platform.hpp"

namespace velmorin::Platform {
namespace {

std::shared_ptr<ClientPlatform>& holder() {
    static std::shared_ptr<ClientPlatform> platform;
    return platform;
}

} // namespace

ClientPlatform* current() {
    return holder().get();
}

void setCurrent(std::shared_ptr<ClientPlatform> platform) {
    holder() = std::move(platform);
}

} // namespace velmorin::Platform
