#pragma once
// The one wait of the tests under a window manager for what the window manager does by itself (gives a
// new window the keyboard, raises it, frames it): until it has handled everything the application asked
// of it so far, and the application has read what it did then. A check that the keys did *not* move
// holds only after it, as a check that something was not sent holds only after a round trip.
//
// The window manager answers a frame-extents request in the order its events came, so the answer
// comes behind the application's own requests. Waited for with a deadline; false when it never came.
namespace velmorin::testing {

bool windowManagerCaughtUp();

} // namespace velmorin::testing
