#pragma once
// How test frameworks show a whole message: its case's own printing where it has one (that hides
// secrets), its JSON otherwise. Tests that print messages include this, so that argument lookup finds
// it; a message set is a class over its variant, which the frameworks' own variant printing misses.
#include <iosfwd>

namespace velmorin {

class ClientMessage;
class ServerMessage;

void PrintTo(const ClientMessage& message, std::ostream* out);
void PrintTo(const ServerMessage& message, std::ostream* out);

} // namespace velmorin
