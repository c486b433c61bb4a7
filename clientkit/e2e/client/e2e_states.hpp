#pragma once
// The two small states of the encryption that windows show, apart from the client so that a window can
// read them without the message sets.
namespace velmorin {

// A conversation's encryption as the key cache knows it: nothing known yet, sealed end to end, or in the
// clear because the other account has no devices with keys.
enum class E2EStatus { unknown, encrypted, plain };

// Where sharing of the encrypted history stands on this device.
enum class E2EHistoryState { unavailable, ready, waiting };

} // namespace velmorin
