#include "app/widgets/controls/prefilled_field.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QInputDialog>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace velmorin::PrefilledField {

namespace {

QLineEdit* fieldOf(const QInputDialog& prompt) {
    return prompt.findChild<QLineEdit*>();
}

// Moves a position back off the low half of a surrogate pair, so that a character is never split.
qsizetype wholeAt(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
}

// The pieces standing at positions [from, to) of the pieces' joined shown text, each still standing
// for what it was sent as: a run keeps a character for a character, a piece that is one mark for all
// it was sent as stays whole or goes.
void slice(const std::vector<OutsideText::Part>& parts, qsizetype from, qsizetype to,
           std::vector<OutsideText::Part>& into) {
    qsizetype position = 0;
    for (const OutsideText::Part& part : parts) {
        const qsizetype end = position + part.shown.size();
        const qsizetype start = std::max(from, position);
        const qsizetype stop = std::min(to, end);
        if (start < stop || (part.shown.isEmpty() && position >= from && position < to)) {
            into.push_back({.shown = part.shown.mid(start - position, stop - start),
                            .sent = OutsideText::sentSlice(part, static_cast<int>(start - position),
                                                           static_cast<int>(stop - position)),
                            .changed = part.changed});
        }
        position = end;
    }
}

// What a prefilled field holds as pieces, followed through each of the member's edits: an edit
// changes one stretch of the field (a key, a paste, an undo), and the characters on either side of it
// keep what they were sent as.
class Followed : public QObject {
public:
    Followed(QLineEdit& field, std::vector<OutsideText::Part> parts)
        : QObject(&field), field_(field), parts_(std::move(parts)), shown_(OutsideText::joinedShown(parts_)) {
        setObjectName(QStringLiteral("prefilledText"));
        connect(&field, &QLineEdit::textChanged, this, [this] { follow(); });
    }

    void reset(std::vector<OutsideText::Part> parts) {
        parts_ = std::move(parts);
        shown_ = OutsideText::joinedShown(parts_);
    }

    QString sent() {
        follow();
        return OutsideText::joinedSent(parts_);
    }

    // Cuts the field to what the rule keeps of the characters the member reads: a piece sent as a
    // mark counts for nothing, so an invisible control before an emoji neither takes the emoji's
    // place nor is dropped while what follows it stays.
    void limit(const Rule& rule) {
        follow();
        QString counted;
        for (const OutsideText::Part& part : parts_) {
            if (!part.changed) {
                counted += part.sent;
            }
        }
        const QString kept = qs(rule(counted.toStdString()));
        if (kept == counted) {
            return;
        }
        std::vector<OutsideText::Part> parts;
        if (!counted.startsWith(kept)) {
            parts.push_back({.shown = kept, .sent = kept});
        } else {
            qsizetype left = kept.size();
            for (OutsideText::Part& part : parts_) {
                if (left == 0) {
                    break;
                }
                if (part.changed) {
                    parts.push_back(std::move(part));
                    continue;
                }
                const qsizetype take = std::min(left, part.sent.size());
                parts.push_back({.shown = part.shown.left(take), .sent = part.sent.left(take)});
                left -= take;
            }
        }
        parts_ = std::move(parts);
        shown_ = OutsideText::joinedShown(parts_);
        field_.setText(shown_);
    }

private:
    void follow() {
        const QString now = field_.text();
        if (now == shown_) {
            return;
        }
        const qsizetype shorter = std::min(now.size(), shown_.size());
        qsizetype begin = 0;
        while (begin < shorter && now.at(begin) == shown_.at(begin)) {
            ++begin;
        }
        begin = wholeAt(shown_, begin);
        qsizetype end = 0;
        while (end < shorter - begin && now.at(now.size() - 1 - end) == shown_.at(shown_.size() - 1 - end)) {
            ++end;
        }
        while (end > 0 && (now.at(now.size() - end).isLowSurrogate() ||
                           shown_.at(shown_.size() - end).isLowSurrogate())) {
            --end;
        }
        std::vector<OutsideText::Part> parts;
        slice(parts_, 0, begin, parts);
        if (const QString typed = now.mid(begin, now.size() - begin - end); !typed.isEmpty()) {
            parts.push_back({.shown = typed, .sent = typed});
        }
        slice(parts_, shown_.size() - end, shown_.size(), parts);
        parts_ = std::move(parts);
        shown_ = now;
    }

    QLineEdit& field_;
    std::vector<OutsideText::Part> parts_;
    QString shown_;
};

Followed* followedOf(const QLineEdit& field) {
    return dynamic_cast<Followed*>(
        field.findChild<QObject*>(QStringLiteral("prefilledText"), Qt::FindDirectChildrenOnly));
}

Followed& followed(QLineEdit& field) {
    if (Followed* known = followedOf(field)) {
        return *known;
    }
    const QString typed = field.text();
    std::vector<OutsideText::Part> parts;
    if (!typed.isEmpty()) {
        parts.push_back({.shown = typed, .sent = typed});
    }
    return *new Followed(field, std::move(parts));
}

} // namespace

void prefill(QLineEdit& field, const QString& sent) {
    std::vector<OutsideText::Part> parts = OutsideText::parts(sent, OutsideText::Shape::line);
    const QString shown = OutsideText::joinedShown(parts);
    followed(field).reset(std::move(parts));
    field.setText(shown);
}

void limit(QLineEdit& field, Rule rule) {
    Followed& kept = followed(field);
    QObject::connect(&field, &QLineEdit::textChanged, &kept, [&kept, rule] { kept.limit(rule); });
    kept.limit(rule);
}

void prefill(QInputDialog& prompt, const QString& sent) {
    prompt.setTextValue(OutsideText::line(sent));
    if (QLineEdit* field = fieldOf(prompt)) {
        prefill(*field, sent);
    }
}

QString text(const QLineEdit& field) {
    Followed* followed = followedOf(field);
    return followed != nullptr ? followed->sent() : field.text();
}

QString text(const QInputDialog& prompt) {
    const QLineEdit* field = fieldOf(prompt);
    return field != nullptr ? text(*field) : prompt.textValue();
}

} // namespace velmorin::PrefilledField
