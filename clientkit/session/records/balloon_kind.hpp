#pragma once
// The kinds of speech balloon shown over a member in a room, in their fixed order.
namespace velmorin::Balloon {

enum class Kind { say, sticky, shout, think };

} // namespace velmorin::Balloon
