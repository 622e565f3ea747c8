// The NCM dialog's save racing another station that inserts the same new code: the other
// station's insert is held open until the dialog's insert is seen waiting for it in pg_locks,
// then committed; the dialog's save meets the unique key.
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdncm.h"
#include "products/ljflcncm.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QBitArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The fixture keeps one database for the suite and rebuilds the NCM rows, the permissions and the
// dialog for each test. Its helpers type into the grid as a user would and read back what the grid
// or the database holds.
class NCMConcorrenciaTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"ncm_concorrencia"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        suite->Exec(u"DELETE FROM tt_ncm;"
                    "INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) VALUES"
                    "  ('01', 'Animais vivos', 2, 'T'),"
                    "  ('0101', 'Cavalos, asininos e muares, vivos', 4, 'T'),"
                    "  ('01012100', 'Reprodutores de raca pura', 8, 'T')"_s);
        PermissoesSessao = QBitArray(1000);
        // Bits count from 0 and permissions from 1, so permission 383 is bit 382.
        PermissoesSessao.setBit(382);   // 383: register NCM codes
        form = new TfrmNCM(nullptr, new TdmNCM(suite->Db()));
        // The data module becomes a child of the form, so deleting the form in TearDown destroys
        // it as well.
        form->Dados()->setParent(form);
        form->resize(700, 420);
    }
    void TearDown() override
    {
        // The runner refers to local variables of the test body, which are gone by now, so it is
        // removed before anything else.
        SetModalRunner(nullptr);
        delete form;
        PermissoesSessao = QBitArray(1000);
    }
    QString Texto(const QString &sql)
    {
        Query q(&suite->Geral());
        q.SQL().SetText(sql);
        q.Open();
        // An empty result gives a marker text, which keeps it apart from a row whose value is
        // empty.
        return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).AsString();
    }
    void DigitaCelula(const QString &coluna, const QString &texto)
    {
        DBGrid *g = form->grNCM();
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(coluna));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr) << qPrintable(coluna);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The closed editor is destroyed now, so that the next call's findChild cannot pick it up
        // in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList Codigos() const
    {
        QStringList r;
        DBGrid *g = form->grNCM();
        for (int i = 0; i < g->model()->rowCount(); ++i)
            r << g->CellText(i, g->ColumnIndex(u"CODNCM"_s));
        return r;
    }

    static inline DatabaseSuite *suite = nullptr;
    TfrmNCM *form = nullptr;
};

TEST_F(NCMConcorrenciaTest, TwoStationsInsertingOneNewCodeAtOnceStoreOneRowAndTheSecondIsRefusedWithItsEditsKept)
{
    ScriptedAnswerer respostas;
    QStringList errosBanco;
    const ConnectionParams parametros = suite->Geral().Params();
    // The server process id identifies the dialog's session, so the other station can look for
    // that session's waiting lock.
    const int pidDialogo = suite->Db().BackendPid();
    std::promise<void> inseriu;
    std::promise<QString> fim;
    // The other station, on a thread of its own (a connection lives on the thread that opened
    // it): inserts the code, waits until the dialog's insert waits for it, commits.
    std::thread outra([&] {
        QString erro;
        try {
            Connection a(u"ncm_estacao_a"_s);
            a.SetParams(parametros);
            a.Open();
            a.StartTransaction();
            // The row stays uncommitted, so the dialog cannot see it, but PostgreSQL makes a
            // second insert of the same unique key wait until this transaction ends.
            a.ExecuteDirect(u"INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) "
                            u"VALUES ('01019000', 'Da outra estacao', 8, 'T')"_s);
            inseriu.set_value();
            // pg_locks shows the current locks even inside an open transaction, so repeating the
            // query notices the moment the dialog's insert starts to wait.
            for (;;) {
                Query q(&a);
                q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:PID AS INTEGER) AND NOT granted"_s);
                q.ParamByName(u"PID"_s).SetAsInteger(pidDialogo);
                q.Open();
                if (q.Fields(0).AsInteger() > 0)
                    break;
            }
            a.Commit();
        } catch (const std::exception &e) {
            // An exception leaving a thread function would end the program, so its text travels
            // through the promise and is checked after the join.
            erro = ExceptionText(e);
        }
        fim.set_value(erro);
    });
    // The dialog starts after the other station's insert, which fixes who comes first.
    inseriu.get_future().wait();
    // The runner takes the place of the modal loop for every dialog: database error boxes are
    // noted and accepted, and any other is driven as the NCM dialog.
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d)) {
            errosBanco << f->TextoExibido();
            return int(QDialog::Accepted);
        }
        d.setResult(QDialog::Rejected);
        d.show();
        QComboBox *c = form->cbPosicao();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        // The space after 0101 matters: without it the longer code 01012100 would match too. The
        // count bounds the search.
        for (int i = 0; i < c->count() && !c->currentText().startsWith(u"0101 "_s); ++i)
            QTest::keyClick(c, Qt::Key_Down);
        QTest::mouseClick(form->btInclui(), Qt::LeftButton);
        DigitaCelula(u"CODNCM"_s, u"01019000"_s);
        DigitaCelula(u"NOMNCM"_s, u"Desta estacao"_s);
        // This key press returns only after the other station has committed, because the insert
        // waits inside it.
        QTest::keyClick(form->grNCM(), Qt::Key_F12);
        // refused: the dialog stays with the typed row
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Codigos().contains(u"01019000"_s));
        QTest::keyClick(form->grNCM(), Qt::Key_Escape);
        const int r = d.result();
        d.hide();
        return r;
    });
    form->SelecionaNCM(QString());
    outra.join();
    EXPECT_EQ(fim.get_future().get(), QString());
    // The refusal may arrive through either channel, so both are joined and exactly one message is
    // expected.
    const QStringList mostrado = respostas.Texts() + errosBanco;
    ASSERT_EQ(mostrado.size(), 1) << mostrado.join(u'|').toStdString();
    EXPECT_EQ(mostrado.at(0), u"\r\nCódigo NCM 01019000 já existente. Verifique!"_s.mid(2));
    // One row bearing the other station's name shows that the refused save neither added a row nor
    // overwrote the first.
    EXPECT_EQ(Texto(u"SELECT count(*) || ' ' || max(nomncm) FROM tt_ncm WHERE codncm = '01019000'"_s),
              u"1 Da outra estacao"_s);
}

} // namespace
