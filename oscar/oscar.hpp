/*
 * Gives names to the numbers used on the wire and declares the helpers that build capabilities and
 * keys and explain error codes. Constants are grouped in one namespace per food group, with
 * further ones for login fields, user info and privacy modes. A single namespace can hold several
 * separate number spaces, such as message subtypes, TLV tags and flag bits, so equal values inside
 * it are no conflict; the prefix of a name tells which space it belongs to.
 */
#pragma once
// The published OSCAR numbers, the capability this client announces, screen-name keys and the
// sentences for the servers' error codes.
#include "oscar/wire/wire_error.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorin::OSCAR {

std::string_view dedeHost();
inline constexpr uint16_t defaultPort = 5190;
inline constexpr uint16_t defaultTOCPort = 9898;

namespace FoodGroup {
// A subtype means something only together with its food group: 0x02 is clientOnline in OService,
// upload in BART and loginRequest in BUCP.
inline constexpr uint16_t oService = 0x0001, locate = 0x0002, buddy = 0x0003, icbm = 0x0004, admin = 0x0007,
                          permitDeny = 0x0009, directory = 0x000F, bart = 0x0010, feedbag = 0x0013,
                          alert = 0x0018, bucp = 0x0017;
}

namespace OService {
// The names without a prefix are message subtypes. tlvStatus is a tag inside a message body, so it
// may share 0x06 with rateParamsQuery.
inline constexpr uint16_t error = 0x01, clientOnline = 0x02, hostOnline = 0x03, serviceRequest = 0x04,
                          serviceResponse = 0x05, rateParamsQuery = 0x06, rateParamsReply = 0x07,
                          rateParamsSubAdd = 0x08, rateParamChange = 0x0A, userInfoQuery = 0x0E,
                          userInfoUpdate = 0x0F, evilNotification = 0x10, idleNotification = 0x11,
                          motd = 0x13, clientVersions = 0x17, hostVersions = 0x18, setUserInfoFields = 0x1E,
                          tlvStatus = 0x06;
// A bit within the status value, which is 32 bits wide, unlike the 16-bit tags and subtypes around
// it.
inline constexpr uint32_t statusInvisible = 0x100;
inline constexpr uint16_t bartReply = 0x21, tlvReconnectHere = 0x05, tlvCookie = 0x06, tlvFoodGroup = 0x0D;
} // namespace OService

namespace BART {
inline constexpr uint16_t upload = 0x02, uploadReply = 0x03, download = 0x04, downloadReply = 0x05,
                          typeBuddyIcon = 0x0001;
// Separate bits that can be set together: 0x41 carries both. Test them with a mask, not for
// equality.
inline constexpr uint8_t flagCustom = 0x01, flagUploadNeeded = 0x40;
inline constexpr std::array<uint8_t, 5> clearHash{0x02, 0x01, 0xD2, 0x04, 0x72};
} // namespace BART

namespace Locate {
// Three number spaces meet here: subtypes, the tlv tags, and the type values that say which text a
// user info query asks for. Hence 0x02 is rightsQuery, tlvSigData and typeUnavailable at once.
inline constexpr uint16_t error = 0x01, rightsQuery = 0x02, rightsReply = 0x03, setInfo = 0x04,
                          userInfoQuery = 0x05, userInfoReply = 0x06, tlvSigMime = 0x01, tlvSigData = 0x02,
                          tlvUnavailableMime = 0x03, tlvUnavailableData = 0x04, tlvCapabilities = 0x05,
                          tlvSupportHostSig = 0x0C, typeSig = 0x0001, typeUnavailable = 0x0002;
}

namespace Buddy {
inline constexpr uint16_t rightsQuery = 0x02, rightsReply = 0x03, arrived = 0x0B, departed = 0x0C;
}

namespace ICBM {
// Subtypes, channels, TLV tags and character sets are numbered separately. The value 0x0002 is
// addParameters as a subtype, channelRendezvous as a channel, tlvAOLIMData as a tag and
// charsetUnicode as a character set.
inline constexpr uint16_t error = 0x01, addParameters = 0x02, parameterQuery = 0x04, parameterReply = 0x05,
                          channelMsgToHost = 0x06, channelMsgToClient = 0x07, missedCalls = 0x0A,
                          clientErr = 0x0B, hostAck = 0x0C, offlineRetrieve = 0x10, clientEvent = 0x14,
                          offlineRetrieveReply = 0x17, channelIM = 0x0001, channelRendezvous = 0x0002,
                          tlvAOLIMData = 0x02, tlvRequestHostAck = 0x03, tlvAutoResponse = 0x04,
                          tlvRendezvous = 0x05, tlvIconInfo = 0x08, tlvIconRequest = 0x09,
                          tlvRendezvousIcon = 0x2711, tlvStore = 0x06, tlvSendTime = 0x16,
                          charsetASCII = 0x0000, charsetUnicode = 0x0002, charsetLatin1 = 0x0003;
}

namespace PermitDeny {
inline constexpr uint16_t rightsQuery = 0x02, addPermit = 0x05, removePermit = 0x06, addDeny = 0x07,
                          removeDeny = 0x08;
}

namespace Feedbag {
// The class names give the kind of a stored item and the attr names tag the attributes within it;
// neither is a subtype, so classPDInfo and query can both be 4.
inline constexpr uint16_t error = 0x01, rightsQuery = 0x02, rightsReply = 0x03, query = 0x04, reply = 0x06,
                          use = 0x07, insertItem = 0x08, updateItem = 0x09, deleteItem = 0x0A, status = 0x0E,
                          replyNotModified = 0x0F, startCluster = 0x11, endCluster = 0x12,
                          classBuddy = 0x0000, classGroup = 0x0001, classBART = 0x0014, classPermit = 0x0002,
                          classDeny = 0x0003, classIgnore = 0x000E, classPDInfo = 0x0004, attrOrder = 0x00C8,
                          attrPDMode = 0x00CA, attrPDMask = 0x00CB, attrBARTInfo = 0x00D5;
}

namespace PDMode {
// These are alternatives, not bits: permitSome is 3 but does not combine permitAll and denyAll.
inline constexpr uint8_t permitAll = 1, denyAll = 2, permitSome = 3, denySome = 4, permitOnList = 5;
}

namespace BUCP {
// The numbers do not follow the order of use: the challenge pair, 0x06 and 0x07, comes before the
// login pair, 0x02 and 0x03.
inline constexpr uint16_t loginRequest = 0x02, loginResponse = 0x03, challengeRequest = 0x06,
                          challengeResponse = 0x07;
}

namespace Login {
inline constexpr uint16_t screenName = 0x01, clientIdentity = 0x03, reconnectHere = 0x05,
                          authorizationCookie = 0x06, errorSubcode = 0x08, disconnectReason = 0x09,
                          distributionNumber = 0x14, clientID = 0x16, majorVersion = 0x17,
                          minorVersion = 0x18, pointVersion = 0x19, buildNumber = 0x1A, language = 0x0F,
                          country = 0x0E, passwordHash = 0x25, multiConnFlags = 0x4A, useNewHash = 0x4C;
}

namespace UserInfo {
// The first names are TLV tags, while the two with the flag prefix are bits in the value carried
// under the flags tag. A value of 0x00A0 has both set.
inline constexpr uint16_t flags = 0x01, signOnTime = 0x03, idleTime = 0x04, capabilities = 0x0D,
                          bartInfo = 0x1D, flagUnavailable = 0x0020, flagWireless = 0x0080;
}

// The published capability that announces Unicode messages.
inline constexpr std::string_view unicodeCapability = "0946134E-4C7F-11D1-8222-444553540000";
std::vector<Bytes> capabilities();

// The key of a screen name: lower case, every U+0020 removed; other white space stays.
std::string normalize(std::string_view screenName);
// The bytes of a UUID text in the order written; a pair that is not hexadecimal gives 0.
Bytes uuid(std::string_view text);

// The three functions number their codes independently, so a code must go to the one for its own
// context. Code 4 means a wrong name or password to loginError and a recipient who is not signed
// on to messageError, and it has no row in disconnectReason, which falls back to showing the
// number.
std::string loginError(uint16_t code);
std::string disconnectReason(uint16_t code);
std::string messageError(uint16_t code);

} // namespace velmorin::OSCAR
