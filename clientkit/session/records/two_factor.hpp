#pragma once
// The member's sign-in-code state, the setup data of turning codes on, and a sign-on that waits for
// a code. The setup secret is a credential: never log it.
#include "protocol/records/devices/remembered_device.hpp"
#include "protocol/records/outside_words.hpp"

#include <string>
#include <vector>

namespace velmorin {

struct TwoFactorInfo {
    bool on = false;
    // The devices that may sign on without a code.
    std::vector<RememberedDevice> devices;

    static constexpr auto fields() {
        return Fields{field("on", &TwoFactorInfo::on), field("devices", &TwoFactorInfo::devices)};
    }
};

struct TwoFactorSetup {
    // The setup key for an authenticator app.
    std::string secret;
    // The authenticator link shown as a QR code.
    std::string link;

    // The secret in groups of four characters joined by single blanks, for reading aloud or typing.
    std::string spacedSecret() const;

    static constexpr auto fields() {
        return Fields{field("secret", &TwoFactorSetup::secret), field("link", &TwoFactorSetup::link)};
    }
};

struct CodeRequest {
    OutsideWords name;
    std::string host;
    // The server's text to show.
    OutsideWords message;
    // The code just entered was refused.
    bool wrong = false;

    static constexpr auto fields() {
        return Fields{field("name", &CodeRequest::name), field("host", &CodeRequest::host),
                      field("message", &CodeRequest::message), field("wrong", &CodeRequest::wrong)};
    }
};

} // namespace velmorin
