/*
 * Reads and rewrites style properties on the characters of an attached text view. The field
 * reports its selection through noteSelection, and look, selectionIsStyled, apply and clear work
 * on that stored range, which may lag behind the text, so each checks it against the document
 * first. Both apply and clear pass a small edit to change, which runs it over every format run. By
 * contrast, wrap asks the view for its live cursor.
 */
#include "app/im/message_box.hpp"

#include "app/im/format_runs.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <vector>

namespace velmorin {
namespace {

// Qt counts the final block separator too, so "hi" reports 3 and gives 2 here, and an empty
// document gives 0.
int characterCount(const QTextDocument& document) {
    return document.characterCount() - 1;
}

} // namespace

std::optional<QString> MessageBox::look(StyleAttribute key) const {
    if (selection_.length == 0 || !view_ || selection_.location >= characterCount(*view_->document())) {
        return std::nullopt;
    }
    // The format of the character at the location, not the one before it.
    QTextCursor cursor(view_->document());
    // A cursor's charFormat describes the character before it, so location 3 is read from position
    // 4; the check above keeps that position inside the document.
    cursor.setPosition(selection_.location + 1);
    QTextCharFormat format = cursor.charFormat();
    if (cursor.atBlockStart()) {
        // The character at the location is a block separator.
        format = cursor.block().charFormat();
    }
    return StyleAttributes::read(format, key);
}

bool MessageBox::selectionIsStyled() const {
    if (selection_.length == 0 || !view_ ||
        selection_.location + selection_.length > characterCount(*view_->document())) {
        return false;
    }
    for (const FormatRun& fragment :
         formatRuns(*view_->document(), selection_.location, selection_.location + selection_.length)) {
        if (StyleAttributes::any(fragment.format)) {
            return true;
        }
    }
    return false;
}

// The whole range must fit, not just its start as in look, because change sets cursor positions at
// both ends of runs.
bool MessageBox::editable() const {
    return view_ && !view_->isReadOnly() && selection_.length > 0 &&
           selection_.location + selection_.length <= characterCount(*view_->document());
}

template <class Change> void MessageBox::change(Change&& edit) {
    if (!editable()) {
        return;
    }
    QTextDocument& document = *view_->document();
    QTextCursor block(&document);
    block.beginEditBlock();
    // Changing formats moves no characters, so the positions of later runs stay valid while
    // earlier ones are rewritten.
    for (FormatRun& fragment :
         formatRuns(document, selection_.location, selection_.location + selection_.length)) {
        edit(fragment.format);
        QTextCursor range(&document);
        range.setPosition(fragment.start);
        range.setPosition(fragment.end, QTextCursor::KeepAnchor);
        // Replaces the format instead of merging it, since a merge would leave a property that the
        // edit had cleared.
        range.setCharFormat(fragment.format);
    }
    block.endEditBlock();
}

void MessageBox::apply(StyleAttribute key, const std::optional<QString>& value) {
    change([&](QTextCharFormat& format) {
        if (value) {
            format.setProperty(StyleAttributes::property(key), *value);
        } else {
            format.clearProperty(StyleAttributes::property(key));
        }
    });
}

void MessageBox::clear() {
    change([](QTextCharFormat& format) { format = StyleAttributes::without(format); });
}

void MessageBox::wrap(const QString& marker) {
    if (!view_ || view_->isReadOnly()) {
        return;
    }
    // With no selection the length is 0, and the caret ends up between the two markers.
    const QTextCursor live = view_->textCursor();
    const int location = live.selectionStart();
    const int length = live.selectionEnd() - live.selectionStart();
    const auto markerLength = static_cast<int>(marker.size());
    const QTextCharFormat format = StyleAttributes::without(view_->currentCharFormat());
    QTextCursor edit(view_->document());
    edit.beginEditBlock();
    // The closing marker first, so the opening one does not move its place.
    edit.setPosition(location + length);
    edit.insertText(marker, format);
    edit.setPosition(location);
    edit.insertText(marker, format);
    edit.endEditBlock();
    QTextCursor selected(view_->document());
    // With "__" around five characters at 3, the markers go in at 8 and then 3, and the selection
    // becomes 5 to 10.
    selected.setPosition(location + markerLength);
    selected.setPosition(location + markerLength + length, QTextCursor::KeepAnchor);
    view_->setTextCursor(selected);
    focus();
}

void MessageBox::focus() {
    if (view_ && view_->window() != nullptr) {
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void MessageBox::setView(QTextEdit* view) {
    view_ = view;
}

QTextEdit* MessageBox::view() const {
    return view_;
}

void MessageBox::noteSelection(TextRange range) {
    if (range != selection_) {
        selection_ = range;
        emit selectionChanged();
    }
}

void MessageBox::noteHeight(double height) {
    // Compares with the last height announced, so small steps add up: from 18, 18.4 is ignored but
    // 18.6 is then reported.
    if (std::abs(height - height_) > 0.5) {
        height_ = height;
        emit heightChanged();
    }
}

std::optional<std::string> MessageBox::hex(const QColor& color) {
    if (!color.isValid()) {
        return std::nullopt;
    }
    // Extended sRGB keeps components outside 0…1, which the hex form clamps.
    const QColor srgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return ReadableColor::hex({srgb.redF(), srgb.greenF(), srgb.blueF()});
}

} // namespace velmorin
