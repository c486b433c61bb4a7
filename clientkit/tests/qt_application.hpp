#pragma once
// Timers, D-Bus and network information need an application object; every test program that uses
// them gets one, made once before the first test.
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace velmorin::testing {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "clientkit-tests";
            static char* argv[] = {name, nullptr};
            application_ = new QCoreApplication(argc, argv);
        }
    }

private:
    QCoreApplication* application_ = nullptr;
};

inline ::testing::Environment* const qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace velmorin::testing
