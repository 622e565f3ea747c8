// The order screen as a purchasing test opens it: on a data module of the test's connection,
// shown at a fixed size, the order's number typed into the key bar and Enter pressed.
#pragma once
#include "platform/data/connection.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A child of the screen by its object name (a failure when there is none).
template <typename T = QWidget> T *FilhoTela(const QWidget &tela, const char *nome)
{
    T *w = tela.findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Opens the order (acoes: the operations to use, null for the screen's own); the screen is
// in edit mode after it unless the order could not be opened.
inline void AbreTelaPedido(Connection &conexao, int numero, std::unique_ptr<TdmPedCompra> &dm,
                           std::unique_ptr<TfrmPedCompra> &frm, AcoesPedCompra *acoes = nullptr)
{
    frm.reset();
    dm = std::make_unique<TdmPedCompra>(conexao);
    frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    if (acoes)
        frm->SetAcoes(acoes);
    frm->resize(1100, 640);
    frm->show();
    QApplication::setActiveWindow(frm.get());
    QApplication::processEvents();
    auto *e = FilhoTela<QLineEdit>(*frm, "EditCodigo");
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, QString::number(numero));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
}
