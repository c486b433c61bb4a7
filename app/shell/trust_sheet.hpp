#pragma once
// The question about a server certificate that nothing vouches for: a first meeting, or a pinned
// certificate that has changed. The sheet shows the fingerprints as the session gives them and answers
// the prompt; Escape refuses, and Return trusts only at a first meeting.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/net/server_trust.hpp"

#include <QDialog>

#include <string_view>

namespace velmorin {

struct TrustSheetText {
    enum class Variant { firstMeeting, changedCertificate };

    std::string_view symbol;
    bool symbolIsRed;
    QString title;
    Sentence explanation;
    QString trustTitle;

    static Variant variantOf(const TrustPrompt& prompt);
    static TrustSheetText of(const TrustPrompt& prompt);
};

class TrustSheet : public QDialog {
    Q_OBJECT

public:
    explicit TrustSheet(TrustPrompt prompt, QWidget* parent = nullptr);

    const TrustPrompt& prompt() const { return prompt_; }

private:
    QWidget* fingerprintBox(const QString& title, const std::string& fingerprint, const char* name);

    TrustPrompt prompt_;
};

} // namespace velmorin
