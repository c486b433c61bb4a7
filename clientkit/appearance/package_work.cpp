/*
 * Owns the one queue that package work shares, created at first use, and posts crash recovery to
 * it, settling the folders in the order given.
 */
#include "clientkit/appearance/package_work.hpp"

#include "clientkit/appearance/package_folder.hpp"

namespace velmorin {

SerialQueue& PackageWork::queue() {
    static SerialQueue packages("velmorin.packages");
    return packages;
}

void PackageWork::recover(std::vector<std::filesystem::path> folders) {
    queue().async([folders = std::move(folders)] {
        for (const std::filesystem::path& folder : folders) {
            PackageFolders::recover(folder);
        }
    });
}

} // namespace velmorin
