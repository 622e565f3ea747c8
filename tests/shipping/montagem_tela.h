// The fixture of the assembly-control screen tests: the screen offscreen on the fixture orders
// (montagem_teste.h) with the lookups it calls (partners, grade items, the sales search), the
// session of the manager of branch 001, and helpers that work its filters and read its grid.
#pragma once
#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdctmon.h"
#include "shipping/ljdlcven.h"
#include "shipping/ljfctmon.h"
#include "shipping/ljflcven.h"
#include "shipping/montagem_teste.h"
#include "support/answerer_script.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs the assembly screen against a suite database that the derived fixture must create before
// the first test. Each test gets its own data modules, search dialogs and screen, built in SetUp
// and deleted in TearDown, while the database stays open until the suite ends. The helpers find
// widgets by object name to set filters, and read results straight from the query behind the grid.
// Modal dialogs are answered by a runner the test installs before it triggers them.
class MontagemTela : public ::testing::Test {
protected:
    static void CriaSuite(const QString &nome) { suite = SuiteMontagens(nome); }
    static void TearDownTestSuite()
    {
        delete suite;
        // The pointer is static and shared by the derived fixtures, so it goes back to null and
        // the next suite doesn't see a deleted database.
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = QStringLiteral("001");
        UsuarioFilial = QStringLiteral("001");
        UsuarioCodigo = QStringLiteral("     2");
        UsuarioApelido = QStringLiteral("GERENTE");
        // Runs before the screen is built, so filters saved by an earlier run can't reach this
        // test.
        LimpaFiltrosGravados();
        LocalizadoresPrograma() = Localizadores{};
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dmGra = new TdmAchaGra(suite->Db());
        gra = new TfrmAchaGra;
        dmVen = new TdmAchaVen(suite->Geral());
        ven = new TfrmAchaVen;
        dm = new TdmCTMontagem(suite->Geral());
        Abre();
    }
    void TearDown() override
    {
        // The runner may capture this fixture and its dialogs, so it is removed before they are
        // deleted.
        SetModalRunner(nullptr);
        ImprimeMontagens = false;
        // The screen goes first, while the dialogs and the data modules it works with still exist.
        delete tela;
        delete ven;
        delete dmVen;
        delete gra;
        delete dmGra;
        delete par;
        delete dmPar;
        delete dm;
        LimpaFiltrosGravados();
        DefineTipoBanco(0);
    }
    static void LimpaFiltrosGravados()
    {
        IniFile ini(ArquivoIni());
        // The section name begins with the user nickname that SetUp assigns; changing one without
        // the other would leave saved filters behind.
        ini.EraseSection(QStringLiteral("GERENTE_MONTAGEM"));
    }
    void Abre()
    {
        tela = new TfrmCTMontagem;
        // TearDown deletes the screen itself, so a close during a test must not delete it as well.
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1250, 720);
        tela->show();
    }

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        // An unknown name fails the test but doesn't stop it, and null is returned; callers use
        // the pointer directly, so the name has to exist.
        EXPECT_TRUE(w) << nome;
        return w;
    }
    Query *Grade() const { return dm->qrDin_Montagem; }
    QString Campo(const char *nome) const { return Grade()->FieldByName(QString::fromLatin1(nome)).AsString(); }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }
    void Escolhe(const char *combo, const QString &valor)
    {
        auto *c = W<QComboBox>(combo);
        // findData returns -1 for a value the combo doesn't hold, which leaves it with no
        // selection.
        c->setCurrentIndex(c->findData(valor));
    }
    void EscolheTexto(const char *combo, const QString &texto)
    {
        auto *c = W<QComboBox>(combo);
        c->setCurrentIndex(c->findText(texto));
    }
    void Digita(const char *edit, const QString &texto) { W<QLineEdit>(edit)->setText(texto); }
    // A row of a date filter: both bounds ticked with the dates.
    void Datas(const char *filtro, int linha, const QDate &inicio, const QDate &fim)
    {
        auto *f = W<TljFiltroData>(filtro);
        f->StartItem(linha)->SetDateTime(QDateTime(inicio, QTime(0, 0)));
        f->StartItem(linha)->SetChecked(true);
        f->EndItem(linha)->SetDateTime(QDateTime(fim, QTime(0, 0)));
        f->EndItem(linha)->SetChecked(true);
    }
    // The orders of the grid ("branch/number", number trimmed), in the grid's order.
    QStringList Ordens() const
    {
        QStringList ordens;
        Query *q = Grade();
        // Before a search has opened the query the list is simply empty.
        if (!q->Active())
            return ordens;
        // The walk moves the same cursor that Campo reads from, so the current row is noted here
        // and restored afterwards.
        const int atual = q->RecNo();
        for (q->First(); !q->Eof(); q->Next())
            ordens << q->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
        q->SetRecNo(atual);
        return ordens;
    }
    // Back to searching with every filter off and empty (undoing what the grid holds).
    void Limpa()
    {
        if (!tela->ModoPesquisa()) {
            // The Yes is queued only when there are changes to discard; otherwise it could stay
            // queued and answer a later question.
            if (dm->TemAlteracoes())
                respostas.Queue(mb::IDYES);
            tela->btDesfazClick();
        }
        // Check boxes with a Tag of 0 or none keep their state.
        for (QCheckBox *c : tela->findChildren<QCheckBox *>())
            if (c->property("Tag").toInt() != 0)
                c->setChecked(false);
        for (auto *f : tela->findChildren<TljFiltroData *>())
            for (int i = 0; i < f->RowCount(); ++i)
                for (TljItemFiltroData *item : {f->StartItem(i), f->EndItem(i)}) {
                    item->SetChecked(false);
                    item->SetDateTime(QDateTime());
                }
        for (QLineEdit *e : W<QWidget>("pcFiltros")->findChildren<QLineEdit *>()) {
            // Signals are blocked so that emptying a field doesn't set off the handlers connected
            // to its edits.
            const QSignalBlocker sem(e);
            e->clear();
        }
        W<QRadioButton>("rgOrdenacao_1")->setChecked(true);
        // Cleared last, so that messages raised by the undo or the filter changes aren't counted
        // by the test's next check.
        respostas.Clear();
    }
    // The orders the sales search turns into new ones: the dialog worked by acao.
    void NaPesquisaDeVendas(const std::function<void()> &acao)
    {
        // The action is captured by copy because it runs later, when the screen opens the search.
        // The runner stays installed until another replaces it or TearDown removes it.
        SetModalRunner([this, acao](QDialog &d) {
            // Any other dialog that comes up meanwhile is turned down.
            if (&d != ven)
                return int(QDialog::Rejected);
            // An action that never presses OK therefore leaves the search cancelled.
            d.setResult(QDialog::Rejected);
            // The dialog is shown without an event loop of its own, so the action runs straight
            // through and the result is read once it returns.
            d.show();
            acao();
            d.hide();
            return d.result();
        });
    }

    static inline DatabaseSuite *suite = nullptr;
    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaGra *dmGra = nullptr;
    TfrmAchaGra *gra = nullptr;
    TdmAchaVen *dmVen = nullptr;
    TfrmAchaVen *ven = nullptr;
    TdmCTMontagem *dm = nullptr;
    TfrmCTMontagem *tela = nullptr;
};
