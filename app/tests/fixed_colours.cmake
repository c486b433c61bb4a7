# Fails when a window fixes a colour outside PaletteRules, the one place that gives colours as rules of
# the palette and gives them again on every change of look. A colour taken once keeps the light or dark
# (or the skin) it was taken in: the blocked banner's pink under white text after a switch to dark, a
# list heading in last look's ink, a symbol that vanishes. A face set by hand is the same: a skin's face
# and size pass it by. Run as a script over the application's
# sources: cmake -DAPP=<app folder> -P fixed_colours.cmake
file(GLOB_RECURSE sources "${APP}/*.cpp" "${APP}/*.hpp")
list(FILTER sources EXCLUDE REGEX "^${APP}/tests/")
list(FILTER sources EXCLUDE REGEX "/app/widgets/colour/palette_rules\\.(cpp|hpp)$")

# A colour named in the code rather than made of the palette: one of Qt's, or a "#rrggbb" text.
set(literal "Qt::(black|white|red|green|blue|gray|yellow|magenta|cyan|darkGray|lightGray|darkRed)([^a-zA-Z_]|$)|\"#[0-9a-fA-F]")

# Each habit: a name, what it matches on one line, and what to write instead.
set(habits
    "an item's colour|->set(Foreground|Background)\\([^;]*(palette|QColor|Qt::|[Ii]nk|secondary)|PaletteRules::mark gives an item a named ink of its view's palette"
    "a palette set by hand|(^|[^:])setPalette\\(|PaletteRules::ink, role or ground give a role by a rule"
    "a symbol picture of now|setPixmap\\((Symbols::pixmap|[^;]*palette\\(\\))|PaletteRules::symbol or picture draw it again on a new look"
    "a symbol in a colour of now|Symbols::icon\\([^;]*palette\\(\\)\\.color|Symbols::icon with the role, or a rule, takes the colour as it is drawn"
    "a disabled item for looks|Qt::NoItemFlags|a heading is enabled and marked with PaletteRules::Ink::secondary"
    "a colour in a style sheet|(color|background(-color)?) *: *(#|rgb|palette\\(|white|black|red|green|blue|orange|gray|grey|%[0-9])|PaletteRules::ink, role, rounded or linkText"
    # A style sheet without a colour fixes them too: the sheet's style sets the palette the widget had
    # when it was polished as its own, so a face it draws keeps that look's colours (the status
    # sheet's presets, dark on a skin's light surface).
    "a style sheet over a face|setStyleSheet\\(QStringLiteral|AppStyle places a title or leaves out an arrow, or the sheet says border: none or a transparent ground"
    # A picture keeps the colour it was drawn in: a fixed one reads in one look only (the status
    # sheet's busy mark, a red of light on a dark face).
    "a symbol in a fixed colour|Symbols::(pixmap|icon)\\([^;]*(QColor\\([0-9\"]|${literal})|Symbols::icon with a role or an ink rule (Theme::red, PaletteRules::color) takes the colour as it is drawn"
    "a picture filled with a fixed colour|\\.fill\\([^;]*(QColor\\([0-9\"]|${literal})|fill with a colour of the palette, or transparent, as it is drawn"
    # A status colour (a buddy's dot, an outside account's light) made of the theme's one rule reads in
    # each look; one named where it is drawn was picked for one look (the dark green on light's footer).
    "a status colour of its own|(online|away|idle|connecting|failed|Dot::|Look::)[^;]*QColor *[a-zA-Z_]*\\([0-9\"]|Theme::onWindow\\([^;]*QColor\\(|Theme::presence gives each status colour, as the buddy rows draw it"
    # A faded dot reads in no look (Find People's offline dot at 40 %): grey is a status of the rule's own.
    "a status colour faded|Dot::[^;]*setAlpha|Theme::presence gives the offline grey that reads at 3:1 on the row's ground"
    "a painter with a fixed colour|(setPen|setBrush|fillRect|fillPath|QPen|QBrush)\\([^;]*(QColor\\([0-9\"]|${literal})|paint in a colour made of the palette as it paints (PaletteRules::tinted, Theme::red, a role)"
    # A face is the same: a system face set on a widget never takes a skin's size (nor its face, where
    # the skin's may stand in), and its own size stays while the window's text grows around it.
    "a face fixed by hand|QFontDatabase::systemFont\\(|TextStyles::give with a role (TextRole::code for letters kept apart) gives the look's face and size again on every change")

# Text drawn while a painter's opacity is below 1 is faded text, which reads in one look at best (a
# blocked person's name at 2.2:1 under a skin): secondary text is the palette's secondary ink. A picture
# may be drawn fainter, so only text met before the opacity is given back (set to 1, divided out again
# or restored with the painter, or the function's end) is found.
set(fading "setOpacity\\(")
set(unfading "setOpacity\\((1|1\\.0)\\)|setOpacity\\([^;]*/|restore\\(\\)|^}")
set(fadedText "drawText\\(|drawStaticText\\(")

# What shows that a style sheet draws no face of its own, for the habit above.
set(faceless "border: none|transparent|::menu-indicator")

# Fixed colours that are meant to stay as they are in every look, with why.
set(allowed
    # A pair that reads in every look: near-black on yellow.
    "app/account/classic_password_views.cpp|background-color:#ffcc33; color:#1c1c21;"
    # Still taken from the style sheet, which every change of look polishes again: the link colour
    # around it reads at 4.30:1 on a skin's window surface, the profile window's own reads there.
    "app/people/profile_window.cpp|QPushButton { color: palette(link); text-align: left; padding: 0; }"
    # The status colours' own table.
    "app/appearance/theme.cpp|{Presence::"
    # A shape in black, only its outline kept: the role colours it as it is drawn.
    "app/im/compose_field.cpp|Symbols::icon(swatch(Qt::black), QPalette::ButtonText)"
    # On the header strip's own gradient, which is the same in every look.
    "app/im/im_window.cpp|Symbols::icon(\"info.circle\", Qt::white)"
    "app/outside/network_im_window.cpp|Symbols::icon(\"info.circle\", Qt::white)"
    "app/groupchats/group_chat_window.cpp|Symbols::icon(\"ellipsis.circle\", Qt::white)"
    # Over a picture, on a capsule of translucent black of its own: white reads there in every look.
    "app/rooms/room_backdrop.cpp|Symbols::pixmap(\"hourglass\", side, Qt::white"
    "app/rooms/room_backdrop.cpp|painter.setPen(Qt::white)"
    "app/rooms/room_backdrop.cpp|fillPath(capsule, QColor(0, 0, 0, 140))"
    # A room's backdrop and scene are pictures drawn to their own arithmetic, the same in every look:
    # the bars beside a backdrop, a balloon's paper and outline, a name over an avatar.
    "app/rooms/backdrop_drawing.cpp|fillRect(QRectF(QPointF(), space), Qt::black)"
    "app/rooms/scene_painting.cpp|painter.setPen(Qt::white)"
    "app/rooms/scene_painting.cpp|withOpacity(Qt::white, drawn.fillOpacity)"
    "app/rooms/scene_painting.cpp|QPen(Qt::black, 1)"
    "app/rooms/scene_painting.cpp|setBrush(Qt::white)"
    # The text styles' own table, where each face is made.
    "app/widgets/sizes/text_styles.cpp|QFontDatabase::systemFont("
    # A message's own face, the sender's choice, made for each run of its text as it is laid out.
    "app/im/base_font.cpp|QFontDatabase::systemFont("
    "app/im/chat_log_row.cpp|QFontDatabase::systemFont("
    # A room's backdrop is a picture drawn to its own arithmetic, the same in every look.
    "app/rooms/backdrop_drawing.cpp|QFontDatabase::systemFont("
    # A day of the log as it was written, in one face and size in every look: a plain-text view whose
    # font changes while its window is hidden keeps the old font's scroll bar until it is shown.
    "app/chatlogs/chat_logs_window.cpp|text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))"
    # An emoji is a picture, drawn fainter as the button's picture; it is drawn as a text only because
    # the face's colour glyphs are.
    "app/im/compose_field.cpp|Qt::AlignCenter, emoji)"
    # The crop's grid over the member's own photo, whatever the look.
    "app/account/icon_crop_view.cpp|QPen(QColor(255, 255, 255, 230), 1)")

# The habits' patterns, and the patterns alone, for a first look at a whole file.
set(patterns "")
foreach(habit IN LISTS habits)
    string(FIND "${habit}" "|" first)
    string(FIND "${habit}" "|" last REVERSE)
    math(EXPR from "${first} + 1")
    math(EXPR length "${last} - ${from}")
    string(SUBSTRING "${habit}" ${from} ${length} pattern)
    list(APPEND patterns "${pattern}")
endforeach()

# Whether a line of a file is one of the fixed colours allowed above.
function(allowedHere relative line result)
    set(${result} FALSE PARENT_SCOPE)
    foreach(entry IN LISTS allowed)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} file)
        math(EXPR textAt "${bar} + 1")
        string(SUBSTRING "${entry}" ${textAt} -1 text)
        string(FIND "${line}" "${text}" found)
        if(relative STREQUAL file AND found GREATER -1)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

set(faults "")
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    set(suspect FALSE)
    if(content MATCHES "${fading}")
        set(suspect TRUE)
    endif()
    foreach(pattern IN LISTS patterns)
        if(content MATCHES "${pattern}")
            set(suspect TRUE)
        endif()
    endforeach()
    if(NOT suspect)
        continue()
    endif()
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    # One list item a line: the characters a CMake list treats specially are set aside first.
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "[" "<open>" content "${content}")
    string(REPLACE "]" "<close>" content "${content}")
    string(REPLACE "\\" "<backslash>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    set(fadedSince "")
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REPLACE "<semicolon>" ";" line "${line}")
        string(REPLACE "<open>" "[" line "${line}")
        string(REPLACE "<close>" "]" line "${line}")
        string(REPLACE "<backslash>" "\\" line "${line}")
        if(line MATCHES "${unfading}")
            set(fadedSince "")
        elseif(line MATCHES "${fading}")
            set(fadedSince ${number})
        elseif(fadedSince AND line MATCHES "${fadedText}")
            allowedHere("${relative}" "${line}" excused)
            if(NOT excused)
                string(STRIP "${line}" shown)
                string(APPEND faults "\n  ${relative}:${number}: text drawn faded (since line ${fadedSince}): ${shown}\n    (draw it in PaletteRules::Ink::secondary or a row's secondary ink, at full opacity)")
            endif()
        endif()
        foreach(habit IN LISTS habits)
            string(FIND "${habit}" "|" first)
            string(FIND "${habit}" "|" last REVERSE)
            string(SUBSTRING "${habit}" 0 ${first} name)
            math(EXPR from "${first} + 1")
            math(EXPR length "${last} - ${from}")
            string(SUBSTRING "${habit}" ${from} ${length} pattern)
            math(EXPR adviceAt "${last} + 1")
            string(SUBSTRING "${habit}" ${adviceAt} -1 advice)
            if(NOT line MATCHES "${pattern}")
                continue()
            endif()
            set(excused FALSE)
            if(name STREQUAL "a style sheet over a face" AND line MATCHES "${faceless}")
                set(excused TRUE)
            endif()
            if(NOT excused)
                allowedHere("${relative}" "${line}" excused)
            endif()
            if(NOT excused)
                string(STRIP "${line}" shown)
                string(APPEND faults "\n  ${relative}:${number}: ${name}: ${shown}\n    (${advice})")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Colours or faces fixed outside PaletteRules and TextStyles:${faults}")
endif()
message(STATUS "No colour is fixed outside PaletteRules, nor a face outside TextStyles, in ${APP}")
