// The wait cursor of an operation: shown while the guard lives, the cursor before it back
// however the scope ends.
#include "platform/widgets/waitcursor.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(WaitCursor, ShownWhileTheGuardLivesAndGoneAfterAFailure)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        const WaitCursor espera;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // a cursor set by the caller is the one shown again
    QApplication::setOverrideCursor(Qt::IBeamCursor);
    try {
        const WaitCursor espera;
        throw std::runtime_error("falha ao abrir");
    } catch (const std::runtime_error &) {
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
