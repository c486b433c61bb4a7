// Outside text reaches a widget only in its shape: each ordinary way of turning a record's text into a
// QString or the app's own words past the text calls fails to compile. Each spelling is a requirement that
// must not hold for OutsideWords, beside the same spelling on the app's own text, which must: a spelling
// that fails for a reason of its own (a missing header, a changed Qt call) fails its twin too.
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/records/sentence.hpp"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QUtf8StringView>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {
namespace {

template <class T>
concept ConvertedByQs = requires(const T& t) {
    qs(t);
};
template <class T>
concept ConvertedByQsOfUtf8 = requires(const T& t) {
    qs(t.utf8());
};
template <class T>
concept ConvertedFromCString = requires(const T& t) {
    QString(t.c_str());
};
template <class T>
concept ConvertedFromBuffer = requires(const T& t) {
    QString::fromUtf8(t.data(), t.size());
};
template <class T>
concept TakenAsOwnWords = requires(const T& t) {
    Sentence::words(t);
};
template <class T>
concept ConvertedFromStdString = requires(const T& t) {
    QString::fromStdString(t);
};
template <class T>
concept ConvertedFromUtf8View = requires(const T& t) {
    QUtf8StringView(t).toString();
};
template <class T>
concept CopiedAsStdString = requires(const T& t) {
    qs(std::string(t));
};
template <class T>
concept ViewedAsStringView = requires(const T& t) {
    qs(std::string_view(t));
};
// A helper of a window's own that takes UTF-8 and converts it.
[[maybe_unused]] QString ownHelper(const std::string& utf8) {
    return qs(utf8);
}
template <class T>
concept PassedToAHelper = requires(const T& t) {
    ownHelper(t);
};
template <class T>
concept JoinedToWords = requires(const T& t) {
    qs("Warn " + t);
};
template <class T>
concept GivenAsAGroupBoxTitle = requires(const T& t, QGroupBox& box) {
    box.setTitle(QString::fromStdString(t));
};
template <class T>
concept GivenAsATabTitle = requires(const T& t, QTabWidget& tabs) {
    tabs.setTabText(0, QString::fromUtf8(std::string(t)));
};
// Qt's own setters, given the words straight.
template <class T>
concept SetStraightOnAWidget = requires(const T& t, QGroupBox& box, QTabWidget& tabs, QLineEdit& field) {
    box.setTitle(t);
    tabs.setTabText(0, t);
    field.setPlaceholderText(t);
};
template <class T>
concept ConvertedWhenPresent = requires(const T& t) {
    qs(t.value_or(""));
};

static_assert(!ConvertedByQs<OutsideWords> && !ConvertedByQs<std::optional<OutsideWords>>);
static_assert(!ConvertedByQsOfUtf8<OutsideWords>);
static_assert(!ConvertedFromCString<OutsideWords>);
static_assert(!ConvertedFromBuffer<OutsideWords>);
static_assert(!TakenAsOwnWords<OutsideWords> && !TakenAsOwnWords<std::optional<OutsideWords>>);
static_assert(!ConvertedFromStdString<OutsideWords> && !ConvertedFromUtf8View<OutsideWords>);
static_assert(!CopiedAsStdString<OutsideWords> && !ViewedAsStringView<OutsideWords>);
static_assert(!PassedToAHelper<OutsideWords> && !JoinedToWords<OutsideWords>);
static_assert(!GivenAsAGroupBoxTitle<OutsideWords> && !GivenAsATabTitle<OutsideWords>);
static_assert(!ConvertedWhenPresent<std::optional<OutsideWords>>);
static_assert(!SetStraightOnAWidget<OutsideWords>);
static_assert(!std::is_convertible_v<OutsideWords, std::string> &&
              !std::is_convertible_v<OutsideWords, std::string_view> &&
              !std::is_convertible_v<OutsideWords, QString>);

// The twins: the same spellings hold for the app's own text, so each fails for the type and nothing else.
struct OwnUtf8 {
    std::string utf8() const { return "words"; }
};
static_assert(ConvertedByQs<std::string> && ConvertedByQsOfUtf8<OwnUtf8>);
static_assert(ConvertedFromCString<std::string> && ConvertedFromBuffer<std::string>);
static_assert(TakenAsOwnWords<std::string> && TakenAsOwnWords<std::string_view>);
static_assert(ConvertedFromStdString<std::string> && ConvertedFromUtf8View<std::string>);
static_assert(CopiedAsStdString<std::string> && ViewedAsStringView<std::string>);
static_assert(PassedToAHelper<std::string> && JoinedToWords<std::string>);
static_assert(GivenAsAGroupBoxTitle<std::string> && GivenAsATabTitle<std::string>);
static_assert(ConvertedWhenPresent<std::optional<std::string>>);
static_assert(SetStraightOnAWidget<QString>);

// What is left to a record's text: the text calls, which take it as it is.
template <class T>
concept ShownInShape = requires(const T& t) {
    OutsideText::line(t);
    OutsideText::paragraph(t);
    OutsideText::cutLine(t);
    PlainText::title(t);
    PlainText::command(t);
    Sentence::outside(t);
    Sentence::said(t);
    Sentence::of("Delete %1?", {t});
};
static_assert(ShownInShape<OutsideWords>);

TEST(OutsideSpellings, ARecordsTextShowsInItsShapeAndCopiesAsSent) {
    const OutsideWords turned("Ada\u202E");
    EXPECT_EQ(OutsideText::itemText(turned).toString(), QStringLiteral("Ada\u202E"));
    EXPECT_NE(OutsideText::line(turned), QStringLiteral("Ada\u202E"));
    // As a piece of a sentence it is noted as outside, so the words around it stay the app's.
    const Sentence asked = Sentence::of("Delete %1?", {turned});
    ASSERT_EQ(asked.spans.size(), 1U);
    EXPECT_EQ(asked.sent(), "Delete Ada\u202E?");
}

} // namespace
} // namespace velmorin
