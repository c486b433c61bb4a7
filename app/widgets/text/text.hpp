#pragma once
// How a window puts words on screen: the one set of calls, one include. A text is one of three kinds, and
// each kind has its calls:
//
//   - the app's own words: `SheetLook::OwnWords` (a literal or a catalogue entry, fixed when the program
//     is built) for a sheet's wrapping label, `qs()` for the app's words a rule composed in UTF-8;
//   - a sentence of the app's words with outside pieces in it: `Sentence`
//     (protocol/records/sentence.hpp), the one type the session's lines, errors and refusals
//     are written in too; made with `Sentence::of("Delete %1?", {name})`, or a literal,
//     `Sentence::words` and `Sentence::outside` joined with `+`; shown by `SentenceLabel`,
//     `SheetLook::sentenceLabel`, `PlainText::title`/`command`/`setText`, `FailureLine::show`,
//     `PlainByDefault::setMixedText` and `OutsideText::shownSentence` where it is drawn; each piece is
//     cut and isolated on its own, one that reads as a number quoted, and a copy gives `sent()`;
//   - outside text, a record's `OutsideWords` (protocol/records/outside_words.hpp), in its shape:
//     `OutsideText::line`/`paragraph`/`cutLine`/`cutParagraph` where it is drawn,
//     `PlainByDefault::setOutsideText`/`setCutText` or `SheetLook::outsideLabel` in a label (a copy gives
//     what was sent; `setShownText` for a text a window already shaped, a sentence fitted to a
//     width), `PlainText::title`/`command` in a title or a menu, `PlainByDefault::showTip` in a
//     tooltip, `ExactCopy::insert` in a text view, `OutsideText::itemText` in a model's item,
//     `PrefilledField::prefill` in a field the member edits, and `OutsideText::bytes` for the window's
//     logic (a key, a comparison, a name passed back to the session).
//
// OutsideWords holds its bytes to itself: no std::string, string view or QString comes out of it but
// through these calls (outside_words_text.cpp is the one file of the application built to read them),
// and the text conversions check keeps Qt's own UTF-8 conversions in std_text.hpp, so a record's text
// reaches the screen only through these calls; nothing
// fixes a widget's text afterwards, and the window tests fail a label, a button or a placeholder painted
// with text not in its shown form (app/tests/shown_text_alarm.hpp). Labels are plain as they are
// polished (plain_by_default.hpp); a paragraph's direction is text_direction.hpp's; a copy of what was
// shown gives what was sent (exact_copy.hpp).
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/own_words.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
