// The wait cursor of an operation: shown while the guard lives, the cursor before it back
// however the scope ends.
#include "platform/widgets/waitcursor.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>
#include <future>
#include <stdexcept>
#include <thread>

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

// An operation run on another thread (a second station's work in a test, a worker) leaves the
// window thread's cursor alone while its guard lives and after.
TEST(WaitCursor, AGuardOnAnotherThreadLeavesTheWindowsCursorAlone)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    std::promise<void> criado;
    std::promise<void> termina;
    std::thread outro([&criado, fim = termina.get_future()]() mutable {
        const WaitCursor espera;
        criado.set_value();
        fim.wait();
    });
    criado.get_future().wait();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    termina.set_value();
    outro.join();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
