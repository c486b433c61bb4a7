#pragma once
// How the last action of a pane's runner ended: the error in red, or the server's sentence in green
// with each code it returned and a "Copy" button. Given the signed-on host, each code also shows as
// its join link, which is what "Copy" takes; without, a code is copied as a secret that the clipboard
// forgets again (a temporary password). Nothing shows before the first answer or while one is awaited.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace velmorin {

class AdminRunner;
class SecretClipboard;
struct Refusal;

class AdminResult : public QWidget {
    Q_OBJECT

public:
    using HostSource = std::function<std::optional<std::string>()>;

    // Without a host source the codes are no parts of links.
    AdminResult(AdminRunner& runner, HostSource linkHost, SecretClipboard& secrets,
                QWidget* parent = nullptr);

    // The refusal as the view shows it, red beside its symbol: for a place that shows one of its own.
    static QWidget* refusalRow(const Refusal& refusal);

private:
    void rebuild();

    AdminRunner& runner_;
    HostSource linkHost_;
    SecretClipboard& secrets_;
    QVBoxLayout* rows_;
};

} // namespace velmorin
