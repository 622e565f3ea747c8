// The fixture the lookup dialog tests share: one database per suite loaded with demo files,
// the dialog under test, its children by name and the answer to its modal show.
#pragma once
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTest>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

template <typename Form>
class LocalizadorTeste : public ::testing::Test {
protected:
    // Opens the suite's database nome and runs the demo files in order.
    static void CriaSuite(const QString &nome, std::initializer_list<const char *> demos)
    {
        suite = new DatabaseSuite(nome);
        for (const char *arquivo : demos)
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    // The child of the form with that object name (a failed expectation when there is none).
    template <typename T>
    T *W(const char *nome) const
    {
        T *w = form->template findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }

    // Answers every modal show: counts it, shows the dialog, lets acao work it and returns the
    // dialog's result (Rejected unless acao ends it otherwise). With soForm, a dialog other
    // than the form (another lookup's) is cancelled without being shown or counted.
    void AoMostrar(std::function<void(QDialog &)> acao)
    {
        SetModalRunner([this, acao](QDialog &d) {
            if (soForm && &d != form)
                return int(QDialog::Rejected);
            ++mostrado;
            d.setResult(QDialog::Rejected);
            d.show();
            acao(d);
            d.hide();
            return d.result();
        });
    }
    void AoMostrar(std::function<void()> acao)
    {
        AoMostrar([acao](QDialog &) { acao(); });
    }

    // The rows the result holds after its search, then after each of vezes Ctrl+End on the grid
    // (the grid at the last row read asks for the next page).
    QList<int> LinhasAoRolar(Query &resultado, int vezes)
    {
        QList<int> lidas{resultado.RecordCount()};
        DBGrid *grade = form->Grade();
        grade->setFocus();
        for (int vez = 0; vez < vezes; ++vez) {
            QTest::keyClick(grade, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            lidas << resultado.RecordCount();
        }
        return lidas;
    }

    static inline DatabaseSuite *suite = nullptr;
    Form *form = nullptr;
    int mostrado = 0;
    bool soForm = false;
};
