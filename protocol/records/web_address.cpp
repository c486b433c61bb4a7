#include "protocol/records/web_address.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>

namespace velmorin {

bool isWebAddress(std::string_view text, WebSchemes schemes) {
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed) {
        return false;
    }
    const auto& address = *parsed;
    bool allowed = false;
    switch (schemes) {
    case WebSchemes::httpsOnly:
        allowed = address.scheme_id() == boost::urls::scheme::https;
        break;
    case WebSchemes::httpOrHttps:
        allowed = address.scheme_id() == boost::urls::scheme::https ||
                  address.scheme_id() == boost::urls::scheme::http;
        break;
    }
    // Credentials in a picture address would be sent to whatever host a peer names.
    return allowed && address.has_authority() && !address.encoded_host().empty() && !address.has_userinfo();
}

} // namespace velmorin
