# Fails when a source turns UTF-8 into a QString by hand rather than through the one conversion header:
# there, `qs()` takes the app's own texts and refuses a record's OutsideWords, which is shown only in its
# shape (a line, a paragraph, a piece of a sentence) or kept as sent. The compiler holds that for `qs()`;
# Qt's own conversions take OutsideWords as the std::string it is, so this check holds them. Run as a
# script over the application's sources:
# cmake -DAPP=<app folder> -P text_conversions.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("QString::from(StdString|Utf8|Local8Bit)|QUtf8StringView|QByteArray::fromStdString|QString::fromLatin1[(][^)]*[.](data|c_str)[(]|QLatin1String(View)?[(][^)]*[.](data|c_str)[(]"
             "/app/widgets/text/std_text\\.hpp$"
             "UTF-8 made a QString by hand; use qs() for the app's own text, or show outside text in its shape (app/widgets/text/text.hpp)")
