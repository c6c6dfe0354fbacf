// Shared pieces of the source grid and mapped preview tests: a real flow on a temporary support
// folder (from the flow tests), the UI fixtures, and a model checker that turns the Qt model
// tester's complaints into test failures.
#pragma once

#include "flow/flow_test_support.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tv::ui::test {

inline std::filesystem::path uiFixture(const std::string &name) {
    return std::filesystem::path(COLVARO_FIXTURES) / "ui" / name;
}

// Runs QAbstractItemModelTester over a model for the guard's lifetime; every complaint it logs is
// collected and reported as a failure when the guard goes.
class ModelChecker {
public:
    explicit ModelChecker(QAbstractItemModel *model) {
        current() = this;
        previous_ = qInstallMessageHandler(&ModelChecker::handle);
        tester_ = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelChecker() {
        delete tester_;
        qInstallMessageHandler(previous_);
        current() = nullptr;
        EXPECT_TRUE(complaints_.isEmpty()) << complaints_.join(QLatin1Char('\n')).toStdString();
    }
    ModelChecker(const ModelChecker &) = delete;
    ModelChecker &operator=(const ModelChecker &) = delete;

private:
    static ModelChecker *&current() {
        static ModelChecker *checker = nullptr;
        return checker;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        ModelChecker *checker = current();
        if (checker != nullptr && type != QtDebugMsg && type != QtInfoMsg && context.category != nullptr &&
            QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
            checker->complaints_ << message;
        else if (checker != nullptr && checker->previous_ != nullptr)
            checker->previous_(type, context, message);
    }

    QAbstractItemModelTester *tester_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList complaints_;
};

// A flow driven as the window drives it, dates shown in a fixed locale.
class GridPreviewTest : public flow::test::FlowTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace tv::ui::test
