# Fails when a window puts outside text as it was sent into a label, a button or a field the member
# edits (`label->setText(OutsideText::sent(door.label))`, `new QLabel(OutsideText::sent(item.emoji))`).
# A record's OutsideWords reaches a QString only through the text calls (app/widgets/text/text.hpp):
# `qs()` refuses it and app.textConversions keeps Qt's own conversions in one header, so the compiler
# holds that no window converts it in place. What it can't tell is where the one plain conversion,
# OutsideText::sent (for what is kept rather than shown: a value a list is sorted by, a field's
# prefill), ends up: this check finds it given straight to a widget's text. Shown whole there, a
# 10,000-character name takes a sheet's height, a control or an override hides or turns the words
# around it, and a field reads turned. A label takes it through PlainByDefault::setOutsideText or
# setCutText, a button through PlainText::command, a field through PrefilledField::prefill. (A text
# laundered through a helper's std::string parameter is the window tests' alarm's: a label, button or
# placeholder painted with text not in its shown form fails them.) Run as a script over the sources:
# cmake -DAPP=<app folder> -P outside_set_text.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("(setText|setTextValue|setPlaceholderText|setLabelText|new (QLabel|QLineEdit|QPushButton|QToolButton|QCheckBox|QRadioButton))[(][ ]*OutsideText::sent[(]" "^$"
             "Outside text given as it was sent to a widget's text; show it with PlainByDefault::setOutsideText or setCutText (a label), PlainText::command (a button) or PrefilledField::prefill (a field)")
