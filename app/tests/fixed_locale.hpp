#pragma once
// Tests of words with dates and numbers in them: English in the United States, on UTC.
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdint>

namespace velmorin::testing {

class FixedLocale : public ::testing::Test {
protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const int64_t nowMs = 1'700'000'000'000;
};

} // namespace velmorin::testing
