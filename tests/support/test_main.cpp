// main() of every test program: a QApplication on the offscreen platform (unless a platform
// was chosen), a private runtime folder, the program's Brazilian formats and plain-text labels,
// then GoogleTest. With LJ_TEST_PART=k/n in the environment
// the program runs only the k-th of n parts of its test suites (whole suites, shared out by their
// number of tests), so CTest can run the parts of a long program side by side.
#include "platform/sysutils.h"
#include "platform/widgets/plaintextlabels.h"
#include "platform/widgets/typedspinbox.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Narrows the filter to part k of n: each suite goes whole to the part holding the fewest tests so far.
void SelectPart(const QByteArray &part)
{
    const QList<QByteArray> kn = part.split('/');
    const int k = kn.value(0).toInt();
    const int n = kn.value(1).toInt();
    if (n < 2 || k < 1 || k > n || GTEST_FLAG_GET(filter) != "*")
        return;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    std::vector<int> sizes(n, 0);
    std::string filter;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        int smallest = 0;
        for (int p = 1; p < n; ++p)
            if (sizes[p] < sizes[smallest])
                smallest = p;
        sizes[smallest] += suite.total_test_count();
        if (smallest == k - 1)
            filter += (filter.empty() ? "" : ":") + std::string(suite.name()) + ".*";
    }
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lojara-tests"));
    // as the program does at start (the tests run under a locale that is not Brazilian)
    UseBrazilianFormats();
    ReadTypedNumbersInSpinBoxes();
    UsePlainTextLabels();
    ::testing::InitGoogleTest(&argc, argv);
    SelectPart(qgetenv("LJ_TEST_PART"));
    return RUN_ALL_TESTS();
}
