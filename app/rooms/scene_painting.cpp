#include "app/rooms/scene_painting.hpp"

#include "app/im/base_font.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/image_blur.hpp"
#include "app/widgets/pictures/picture_requests.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "clientkit/text/emote.hpp"
#include "clientkit/text/styled_text.hpp"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmorin {
namespace {

QFont systemFont(double size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The widest a name's or a door's capsule grows: a 3,000-character name ends with an ellipsis instead of
// spanning the scene over its doors.
constexpr double mostCapsuleWidth = 220;
// The room a capsule leaves on either side of its words.
constexpr double labelPadding = 5;

// The widest a capsule's words may be in the scene: never wider than the scene itself, so that a label
// ends with its ellipsis rather than at the scene's edge. Without a scene (an empty one) only the widest.
double wordsWidth(const QRectF& scene, double horizontal) {
    return scene.isEmpty() ? mostCapsuleWidth
                           : std::clamp(scene.width() - 2 * horizontal, 1.0, mostCapsuleWidth);
}

// A capsule's words on one line as drawn, bounded first in characters so that eliding costs the same
// however long the name.
QString capsuleWords(const QString& words, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(PlainText::line(words, PlainText::mostCommandCharacters),
                                          Qt::ElideRight, width);
}

// A capsule behind one line of text, centred on `centre`, its words no wider than the scene allows.
QRectF capsuleAround(const QString& words, const QFont& font, QPointF centre, double horizontal,
                     double vertical, const QRectF& scene) {
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(capsuleWords(words, font, wordsWidth(scene, horizontal))) +
                          2 * horizontal,
                      metrics.height() + 2 * vertical);
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

// Moves a capsule up and sideways just far enough to stand whole inside the scene.
void keepInside(QRectF& capsule, const QRectF& scene) {
    if (scene.isEmpty()) {
        return;
    }
    capsule.moveRight(std::min(capsule.right(), scene.right()));
    capsule.moveLeft(std::max(capsule.left(), scene.left()));
    capsule.moveBottom(std::min(capsule.bottom(), scene.bottom()));
}

// Draws the capsule's words as wide as the capsule leaves them: the same words `capsuleAround` measured.
void paintCapsule(QPainter& painter, const QRectF& area, const QString& words, const QFont& font,
                  double horizontal, const QColor& fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setPen(Qt::white);
    painter.setFont(font);
    // A hair over the measured width, so that rounding never cuts a word that was measured to fit.
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
                     capsuleWords(words, font, area.width() - 2 * horizontal + 0.01));
}

// What the scene draws an avatar's letter in (an emoji keeps its colours): the text colour of the
// application's palette, which the scene follows.
QColor letterInk() {
    return QGuiApplication::palette().color(QPalette::Text);
}

// An emoji centred in `box`, kept as a picture at the painter's scale: the scene draws the same few
// every second.
void drawEmoji(QPainter& painter, const QRectF& box, const QString& emoji, const QFont& font) {
    painter.drawPixmap(box.topLeft(),
                       EmojiPicture::of(emoji, font, box.size(),
                                        std::max(painter.deviceTransform().m11(), 0.01), letterInk()));
}

// A soft shadow of what `draw` paints in `area`, in one colour, blurred over `radius` points. The blur is
// kept by `key`, which names what `draw` shows: the scene redraws every second, its avatars seldom change.
void paintShadow(QPainter& painter, const QRectF& area, const QColor& color, double radius,
                 const QString& key, const std::function<void(QPainter&)>& draw) {
    static QCache<QString, QImage> made(256);
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const double margin = 2 * radius;
    const QString id = QStringLiteral("%1|%2|%3|%4|%5x%6")
                           .arg(key, color.name(QColor::HexArgb))
                           .arg(radius)
                           .arg(ratio)
                           .arg(area.width())
                           .arg(area.height());
    const QImage* shadow = made.object(id);
    if (shadow == nullptr) {
        const QSizeF size = area.size() + QSizeF(2 * margin, 2 * margin);
        QImage shape((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        {
            QPainter inner(&shape);
            inner.setRenderHint(QPainter::Antialiasing);
            inner.translate(QPointF(margin, margin) - area.topLeft());
            draw(inner);
            inner.resetTransform();
            inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
            inner.fillRect(QRectF(QPointF(0, 0), size), color);
        }
        auto* blurred = new QImage(ImageBlur::blurred(shape, radius));
        made.insert(id, blurred);
        shadow = blurred;
    }
    painter.drawImage(area.topLeft() - QPointF(margin, margin), *shadow);
}

QString number(double value) {
    return QString::number(value, 'g', 17);
}

} // namespace

void KeptPicture::paint(QPainter& painter, const QString& key, QPointF anchor, const QRectF& reach,
                        const std::function<void(QPainter&, QPointF)>& draw) {
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    if (device.type() > QTransform::TxScale || ratio != device.m22() || ratio <= 0) {
        draw(painter, anchor);
        return;
    }
    const QPointF placed = device.map(anchor);
    const QPointF whole(std::floor(placed.x()), std::floor(placed.y()));
    const QPointF within = placed - whole;
    const QString id = key + QLatin1Char('|') + number(ratio) + QLatin1Char('|') + number(within.x()) +
                       QLatin1Char(',') + number(within.y());
    if (id != key_ || picture_.isNull()) {
        // A few pixels more on every side: antialiased edges and glyphs reach past their boxes.
        const QRect pixels = QRectF(within + reach.topLeft() * ratio, reach.size() * ratio)
                                 .toAlignedRect()
                                 .adjusted(-3, -3, 3, 3);
        picture_ = QPixmap(pixels.size());
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        QPainter inner(&picture_);
        inner.setRenderHints(painter.renderHints());
        draw(inner, (within - QPointF(pixels.topLeft())) / ratio);
        inner.end();
        corner_ = pixels.topLeft();
        key_ = id;
    }
    // Where the picture's corner falls on whole device pixels, in the painter's own points.
    painter.drawPixmap(device.inverted().map(whole + QPointF(corner_)), picture_);
}

std::size_t PropPictures::EndsHash::operator()(const std::string& address) const {
    constexpr std::size_t end = 64;
    const std::string_view text(address);
    if (text.size() <= 2 * end) {
        return std::hash<std::string_view>{}(text);
    }
    return std::hash<std::string_view>{}(text.substr(0, end)) ^
           (std::hash<std::string_view>{}(text.substr(text.size() - end)) * 31) ^
           std::hash<std::size_t>{}(text.size());
}

std::optional<QUrl> PropPictures::address(const Prop& prop) const {
    if (!prop.url) {
        return std::nullopt;
    }
    if (const auto kept = parsed_.find(*prop.url); kept != parsed_.end()) {
        return kept->second;
    }
    if (parsed_.size() >= mostAddressesKept) {
        parsed_.clear();
    }
    QUrl parsed(qs(*prop.url), QUrl::StrictMode);
    std::optional<QUrl> address;
    if (parsed.isValid() && !parsed.isEmpty() && !parsed.scheme().isEmpty()) {
        address = std::move(parsed);
    }
    return parsed_.emplace(*prop.url, std::move(address)).first->second;
}

QImage PropPictures::picture(const Prop& prop) {
    const std::optional<QUrl> where = address(prop);
    if (!where || !cache_.allowsMemberPicture(*where)) {
        return {};
    }
    const RemoteImages::Picture picture = requests_.picture(*where);
    return picture ? picture->first() : QImage();
}

namespace DoorView {

std::string label(const Door& door) {
    return door.label ? OutsideText::bytes(*door.label) : door.target;
}

std::string tooltip(const Door& door, bool editing) {
    return editing ? "Click to change or remove this door"
                   : OutsideText::shownSentenceUtf8(Sentence::of("To %1", {door.target}));
}

Look look(bool editing, bool hovering) {
    return Look{.fillOpacity = hovering ? 0.22 : 0.08,
                .dashedGold = editing,
                .outlineOpacity = editing ? 1 : (hovering ? 0.9 : 0.45),
                .outlineWidth = editing || hovering ? 2.0 : 1.0};
}

void paint(QPainter& painter, const Door& door, const QRectF& frame, const QRectF& scene, bool editing,
           bool hovering, const QColor& gold) {
    const Look drawn = look(editing, hovering);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::white, drawn.fillOpacity));
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
    // Inside the edge: the stroke never grows the door.
    const double inset = drawn.outlineWidth / 2;
    QPen outline(drawn.dashedGold ? gold : withOpacity(Qt::white, drawn.outlineOpacity), drawn.outlineWidth);
    if (drawn.dashedGold) {
        outline.setDashPattern({5 / drawn.outlineWidth, 3 / drawn.outlineWidth});
    }
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
    const QFont font = systemFont(10, QFont::DemiBold);
    const QString words = qs(label(door));
    // Its top 9 points above the door's, so that it straddles the door's top edge.
    QRectF capsule =
        capsuleAround(words, font, QPointF(frame.center().x(), frame.top()), labelPadding, 1, scene);
    capsule.moveTop(frame.top() - labelRise);
    keepInside(capsule, scene);
    // A door at the scene's top keeps its label below the edge.
    capsule.moveTop(std::max(capsule.top(), scene.top()));
    paintCapsule(painter, capsule, words, font, labelPadding, withOpacity(Qt::black, 0.5));
    painter.restore();
}

} // namespace DoorView

namespace PropImage {

void paint(QPainter& painter, const Prop& prop, double side, QPointF centre, PropPictures& pictures) {
    const double edge = SceneGeometry::propEdge(prop, side);
    const QRectF square(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge);
    const QImage picture = pictures.address(prop) ? pictures.picture(prop) : QImage();
    if (!picture.isNull()) {
        const QSizeF fitted = QSizeF(picture.size()).scaled(square.size(), Qt::KeepAspectRatio);
        const QRectF target(square.center().x() - fitted.width() / 2,
                            square.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
        painter.restore();
        return;
    }
    const QFont font = systemFont(SceneGeometry::placeholderPointSize(edge));
    const QString emoji = EmojiPicture::shown(prop.emoji);
    const QSizeF natural = EmojiPicture::size(emoji, font);
    drawEmoji(painter,
              QRectF(centre.x() - natural.width() / 2, centre.y() - natural.height() / 2, natural.width(),
                     natural.height()),
              emoji, font);
}

QRectF reach(const Prop& prop, double side, QPointF centre) {
    const double edge = SceneGeometry::propEdge(prop, side);
    const QSizeF natural = EmojiPicture::size(EmojiPicture::shown(prop.emoji),
                                              systemFont(SceneGeometry::placeholderPointSize(edge)));
    const QSizeF most(std::max(edge, natural.width()), std::max(edge, natural.height()));
    return {centre.x() - most.width() / 2, centre.y() - most.height() / 2, most.width(), most.height()};
}

QString shows(const Prop& prop, PropPictures& pictures) {
    const qint64 picture = pictures.address(prop) ? pictures.picture(prop).cacheKey() : 0;
    return QStringLiteral("%1@%2,%3x%4:%5")
        .arg(EmojiPicture::shown(prop.emoji), number(prop.x), number(prop.y), number(prop.size.value_or(1)))
        .arg(picture);
}

} // namespace PropImage

namespace PropsView {

void paint(QPainter& painter, const std::vector<Prop>& props, QPointF centre, PropPictures& pictures) {
    for (const Prop& prop : props) {
        PropImage::paint(painter, prop, SceneGeometry::propSide, SceneGeometry::propCentre(prop, centre),
                         pictures);
    }
}

} // namespace PropsView

namespace AvatarView {

Layout layout(const Occupant& occupant, QPointF centre, const QRectF& scene) {
    const QSizeF emoji = EmojiPicture::size(qs(occupant.avatar), systemFont(SceneGeometry::avatarPointSize));
    const QSizeF block(std::max(emoji.width(), SceneGeometry::avatarPointSize), emoji.height());
    const QRectF label = capsuleAround(PlainText::line(occupant.name, PlainText::mostCommandCharacters),
                                       systemFont(10, QFont::Bold), QPointF(), labelPadding, 1,
                                       scene.contains(centre) ? scene : QRectF());
    const double height = block.height() + labelGap + label.height();
    const double top = centre.y() - height / 2;
    Layout placed{.block = QRectF(centre.x() - block.width() / 2, top, block.width(), block.height()),
                  .label = QRectF(centre.x() - label.width() / 2, top + block.height() + labelGap,
                                  label.width(), label.height())};
    if (!scene.isEmpty() && scene.contains(centre)) {
        keepInside(placed.label, scene);
    }
    return placed;
}

namespace {

// The start of a text an emoji is drawn from, whatever follows it (EmojiPicture reads no further).
std::string emojiStart(const std::string& text) {
    constexpr qsizetype longestEmoji = 64;
    return text.size() <= static_cast<std::size_t>(longestEmoji) ? text
                                                                 : qs(text).left(longestEmoji).toStdString();
}

} // namespace

Occupant drawnForm(const Occupant& occupant, const PropPictures& pictures) {
    Occupant drawn{.name = PlainText::line(occupant.name, PlainText::mostCommandCharacters).toStdString(),
                   .avatar = emojiStart(occupant.avatar),
                   .x = occupant.x,
                   .y = occupant.y};
    if (occupant.props) {
        std::vector<Prop>& props = drawn.props.emplace();
        for (const Prop& worn : *occupant.props) {
            Prop prop{.emoji = emojiStart(OutsideText::bytes(worn.emoji)),
                      .x = worn.x,
                      .y = worn.y,
                      .size = worn.size,
                      .covers = worn.covers};
            if (pictures.address(worn)) {
                prop.url = worn.url;
            }
            props.push_back(std::move(prop));
        }
    }
    return drawn;
}

namespace {

void paintPlaced(QPainter& painter, const Occupant& occupant, bool isMe, const Layout& placed,
                 PropPictures& pictures, const QColor& gold) {
    const std::optional<Prop> covering = SceneGeometry::cover(occupant);
    const QColor shadow = isMe ? gold : withOpacity(Qt::black, 0.4);
    const double radius = isMe ? 6 : 2;
    const QFont emojiFont = systemFont(SceneGeometry::avatarPointSize);
    const QString emoji = EmojiPicture::shown(occupant.avatar);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto drawBlock = [&](QPainter& onto) {
        if (covering) {
            PropImage::paint(onto, *covering, SceneGeometry::coverSide, placed.block.center(), pictures);
        } else {
            drawEmoji(onto, placed.block, emoji, emojiFont);
        }
    };
    const QRectF shadowed =
        covering ? QRectF(placed.block.center() - QPointF(24, 24), QSizeF(48, 48)) : placed.block;
    // Named by what the block shows: the avatar, or the covering prop with the picture it has now.
    const QString shown = covering ? QStringLiteral("prop:%1:%2")
                                         .arg(EmojiPicture::shown(covering->emoji))
                                         .arg(pictures.picture(*covering).cacheKey())
                                   : QStringLiteral("emoji:") + emoji;
    paintShadow(painter, shadowed, shadow, radius, shown, drawBlock);
    drawBlock(painter);
    PropsView::paint(painter, SceneGeometry::around(occupant), placed.block.center(), pictures);
    paintCapsule(painter, placed.label, PlainText::line(occupant.name, PlainText::mostCommandCharacters),
                 systemFont(10, QFont::Bold), labelPadding, withOpacity(Qt::black, 0.55));
    painter.restore();
}

Layout movedBy(Layout placed, QPointF by) {
    placed.block.translate(by);
    placed.label.translate(by);
    return placed;
}

} // namespace

void paint(QPainter& painter, const Occupant& occupant, bool isMe, QPointF centre, const QRectF& scene,
           PropPictures& pictures, const QColor& gold) {
    paintPlaced(painter, occupant, isMe, layout(occupant, centre, scene), pictures, gold);
}

void paint(QPainter& painter, KeptPicture& kept, const Occupant& occupant, bool isMe, QPointF centre,
           const QRectF& scene, PropPictures& pictures, const QColor& gold) {
    // From the centre: the avatar block with room for its shadow's blur, the props and the label.
    const Layout placed = movedBy(layout(occupant, centre, scene), -centre);
    // Everything the drawing depends on, the avatar's place aside, and the label's when an edge moved it.
    // The name by the words a capsule can show of it, so that a long one costs no more than a short one;
    // its figures go in first, as an argument's "%1" is never read as a place for the next.
    QString key = QStringLiteral("%1,%2,%3|%4|%5|%6|%7|%8|%9")
                      .arg(placed.label.x())
                      .arg(placed.label.y())
                      .arg(placed.label.width())
                      .arg(PlainText::line(occupant.name, PlainText::mostCommandCharacters),
                           EmojiPicture::shown(occupant.avatar), isMe ? "me" : "", gold.name(QColor::HexArgb),
                           QFont().key(), letterInk().name());
    const std::optional<Prop> covering = SceneGeometry::cover(occupant);
    if (covering) {
        key += QStringLiteral("|cover:") + PropImage::shows(*covering, pictures);
    }
    const std::vector<Prop> around = SceneGeometry::around(occupant);
    for (const Prop& prop : around) {
        key += QStringLiteral("|") + PropImage::shows(prop, pictures);
    }
    const double blur = 2 * (isMe ? 6 : 2) + 1;
    QRectF reach = placed.block.adjusted(-blur, -blur, blur, blur) | placed.label;
    if (covering) {
        reach |= QRectF(placed.block.center() - QPointF(24 + blur, 24 + blur),
                        QSizeF(48 + 2 * blur, 48 + 2 * blur));
        reach |= PropImage::reach(*covering, SceneGeometry::coverSide, placed.block.center());
    }
    for (const Prop& prop : around) {
        reach |= PropImage::reach(prop, SceneGeometry::propSide,
                                  SceneGeometry::propCentre(prop, placed.block.center()));
    }
    kept.paint(painter, key, centre, reach, [&](QPainter& onto, QPointF at) {
        paintPlaced(onto, occupant, isMe, movedBy(placed, at), pictures, gold);
    });
}

} // namespace AvatarView

namespace BalloonView {
namespace {

constexpr int mostLines = 4;
constexpr double thoughtTrail = 14;

} // namespace

Padding padding(Balloon::Kind kind) {
    switch (kind) {
    case Balloon::Kind::say:
    case Balloon::Kind::sticky:
        return {8, 5};
    case Balloon::Kind::shout:
        return {16, 12};
    case Balloon::Kind::think:
        return {10, 7};
    }
    return {8, 5};
}

Shown shown(const std::string& message, const std::optional<TextStyle>& style) {
    const std::optional<std::string> action = Emote::action(message);
    if (!action) {
        return {message, style};
    }
    std::string displayed = "_" + *action + "_";
    std::optional<TextStyle> moved;
    if (style) {
        // "/me " gone and one "_" in front; a span that began inside "/me " is clamped to the text.
        moved = style->moved(-3).cleaned(displayed);
    }
    return {std::move(displayed), std::move(moved)};
}

std::unique_ptr<QTextDocument> document(const SceneGeometry::ShownBalloon& balloon,
                                        const Settings& settings) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    const Padding pad = padding(balloon.kind);
    doc->setTextWidth(SceneGeometry::balloonWidth - 2 * pad.horizontal);
    if (!balloon.text) {
        return doc;
    }
    const Shown displayed = shown(*balloon.text, balloon.style);
    StyledText::Options options{.size = 12,
                                .background = "#ffffff",
                                .emoticons = settings.emoticons,
                                .showStyle = settings.showStyles,
                                .links = false};
    QTextCharFormat base;
    base.setForeground(Qt::black);
    base.setFont(systemFont(12));
    QTextCursor cursor(doc.get());
    StyledText::insertRuns(cursor, StyledText::attributed(displayed.text, displayed.style, options), base);
    if (balloon.kind == Balloon::Kind::shout) {
        // Heavy over every run, whatever weight the style gave it.
        QTextCharFormat heavy;
        heavy.setFontWeight(QFont::ExtraBold);
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(heavy);
    }
    // Each line of a message reads in its own direction, as Qt's guess from any first strong letter
    // would not always have it.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(TextDirection::of(block.text(), TextDirection::Words::written));
        QTextCursor(block).setBlockFormat(format);
    }
    // Four lines at most: the rest is cut.
    doc->documentLayout();
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int inBlock = block.layout() != nullptr ? block.layout()->lineCount() : 1;
        if (lines + inBlock > mostLines) {
            const QTextLine last = block.layout()->lineAt(mostLines - lines - 1);
            QTextCursor cut(doc.get());
            cut.setPosition(block.position() + last.textStart() + last.textLength());
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
            break;
        }
        lines += inBlock;
    }
    // The bubble is as wide as the longest line: laid out that wide, a right-to-left line, which stands
    // at the right of its width, stays inside it.
    doc->setTextWidth(std::ceil(doc->idealWidth()));
    return doc;
}

QRectF bubble(const QRectF& box, QSizeF textSize, Balloon::Kind kind) {
    const Padding pad = padding(kind);
    const QSizeF size(textSize.width() + 2 * pad.horizontal, textSize.height() + 2 * pad.vertical);
    const double bottom = box.bottom() - (kind == Balloon::Kind::think ? thoughtTrail : 0);
    return {box.center().x() - size.width() / 2, bottom - size.height(), size.width(), size.height()};
}

Laid::Laid(const SceneGeometry::ShownBalloon& balloon, const Settings& settings)
    : serial_([] {
          static quint64 made = 0;
          return ++made;
      }()),
      balloon_(balloon), settings_(settings), font_(QFont().key()),
      document_(BalloonView::document(balloon, settings)),
      textSize_(std::ceil(document_->idealWidth()), std::ceil(document_->size().height())) {}

bool Laid::shows(const SceneGeometry::ShownBalloon& balloon, const Settings& settings) const {
    return balloon == balloon_ && settings == settings_ && QFont().key() == font_;
}

void paint(QPainter& painter, const SceneGeometry::ShownBalloon& balloon, const QRectF& box,
           const Settings& settings, double appear) {
    if (!balloon.text || appear <= 0) {
        return;
    }
    paint(painter, Laid(balloon, settings), box, appear);
}

void paint(QPainter& painter, const Laid& laid, const QRectF& box, double appear) {
    const SceneGeometry::ShownBalloon& balloon = laid.balloon();
    if (!balloon.text || appear <= 0) {
        return;
    }
    const QRectF area = bubble(box, laid.textSize(), balloon.kind);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * appear);
    // Grows from half its size, anchored at the balloon's bottom centre.
    const QPointF anchor(box.center().x(), box.bottom());
    const double scale = 0.5 + 0.5 * appear;
    painter.translate(anchor);
    painter.scale(scale, scale);
    painter.translate(-anchor);
    painter.setPen(QPen(Qt::black, 1));
    switch (balloon.kind) {
    case Balloon::Kind::say:
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(area, 10, 10);
        break;
    case Balloon::Kind::sticky:
        painter.setBrush(QColor::fromRgbF(1.0F, 0.95F, 0.6F));
        painter.drawRoundedRect(area, 2, 2);
        break;
    case Balloon::Kind::shout:
        painter.setBrush(Qt::white);
        painter.drawPath(SceneGeometry::spikyBalloon(area));
        break;
    case Balloon::Kind::think: {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(area, 14, 14);
        const double x = area.center().x();
        painter.drawEllipse(QRectF(x - 4, area.bottom() + 2, 8, 8));
        painter.drawEllipse(QRectF(x - 2.5, area.bottom() + 12, 5, 5));
        break;
    }
    }
    const Padding pad = padding(balloon.kind);
    painter.translate(area.left() + pad.horizontal, area.top() + pad.vertical);
    laid.document().drawContents(&painter);
    painter.restore();
}

void paint(QPainter& painter, KeptPicture& kept, const Laid& laid, const QRectF& box, double appear) {
    if (!laid.balloon().text || appear <= 0) {
        return;
    }
    if (appear < 1) {
        paint(painter, laid, box, appear);
        return;
    }
    // The laid-out words name the picture: a new balloon brings a new `Laid`.
    const QString key =
        QStringLiteral("%1|%2x%3").arg(laid.serial()).arg(number(box.width()), number(box.height()));
    const QRectF reach = (bubble(box, laid.textSize(), laid.balloon().kind) | box)
                             .translated(-box.center())
                             .adjusted(-2, -2, 2, 2);
    kept.paint(painter, key, box.center(), reach, [&](QPainter& onto, QPointF at) {
        paint(onto, laid, QRectF(at - QPointF(box.width() / 2, box.height() / 2), box.size()), 1);
    });
}

} // namespace BalloonView

} // namespace velmorin
