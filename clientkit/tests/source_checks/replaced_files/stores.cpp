// Cases for the check of files replaced by hand: a save file, a stream over a file and a rename of a
// temporary are found, whichever spelling; the one writer, a move to a free name, a stream that appends
// and a model's own rename are not. Read, never built.
void savedFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.commit();
}

void renamedTemporaries(const std::string& aside, const std::string& path, std::error_code& error) {
    std::filesystem::rename(aside, path);
    fs::rename(aside, path, error);
    ::rename(aside.c_str(), path.c_str());
    std::rename(aside.c_str(), path.c_str());
    QFile::rename(QString::fromStdString(aside), QString::fromStdString(path));
    ::renameat(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str());
}

void streamed(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    std::ofstream(path) << text;
}

void throughTheOneWriter(const std::string& path, const std::string& text, int at, int into) {
    FileReplacement::replace(path, text);
    FileReplacement::moveToFreeName(path, path + ".damaged");
    ::renameat2(at, "a", into, "a", RENAME_NOREPLACE);
    std::ofstream log(path, std::ios::binary | std::ios::app);
}

bool WaitingConversations::rename(const WaitingConversation& from, const WaitingConversation& to) {
    buddyList_->rename(number, from, to, reach);
    return state_.waiting.rename(from, to);
}
