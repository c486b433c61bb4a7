#pragma once
// The small pieces of drawing the encryption views share: their fonts beyond the shell's text styles,
// the secondary colour and labels that show outside text as plain text.
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"

namespace velmorin::EncryptionLook {

QFont title2();
// Makes a body font the large title of a sheet, as a font role's adjustment.
void makeTitle2(QFont& font);
QFont subheadline();
// The system's monospaced face at body size.
QFont monospacedBody();
// The sheet pieces every area shares.
using SheetLook::clear;
using SheetLook::outsideLabel;
using SheetLook::sheetColumn;
using SheetLook::SheetFrame;
using SheetLook::wrappingLabel;

} // namespace velmorin::EncryptionLook
