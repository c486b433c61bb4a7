#pragma once
// A skin written under a folder (its manifest and the files beside it) zipped into a package by the zip
// tool, as a member's package is installed.
#include "clientkit/tests/sounds/sound_fixtures.hpp"
#include "protocol/packages/skins/skin_manifest_text.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>

namespace velmorin::testing {

inline QString skinPackage(const QString& root, const SkinManifest& manifest, const QString& package) {
    std::map<QString, QByteArray> files{
        {QStringLiteral("skin.json"), QByteArray::fromStdString(skinManifestText(manifest))}};
    QDirIterator each(root, QDir::Files, QDirIterator::Subdirectories);
    while (each.hasNext()) {
        const QString path = each.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            files[QDir(root).relativeFilePath(path)] = file.readAll();
        }
    }
    zipPack(package, files);
    return package;
}

} // namespace velmorin::testing
