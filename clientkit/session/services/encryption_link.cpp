/*
 * Builds the default link here, where EncryptionLink is complete; session_services.hpp only
 * forward-declares it.
 */
#include "clientkit/session/services/encryption_link.hpp"

#include "clientkit/session/session_services.hpp"

namespace velmorin {

std::shared_ptr<EncryptionLink> noEncryptionLink() {
    return std::make_shared<EncryptionLink>();
}

} // namespace velmorin
