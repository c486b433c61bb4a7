#pragma once
// The delay each image of a GIF records. Qt's reader carries a delay over to images that record
// none, so the delays are read from the file itself.
#include <QByteArray>

#include <vector>

namespace velmorin {

// Milliseconds for each of the first `mostImages` images, in order; -1 where an image records no delay.
std::vector<int> gifFrameDelays(const QByteArray& gif, int mostImages);

} // namespace velmorin
