#include "clientkit/appearance/package_work.hpp"

namespace velmorin {

SerialQueue& PackageWork::queue() {
    static SerialQueue packages("velmorin.packages");
    return packages;
}

} // namespace velmorin
