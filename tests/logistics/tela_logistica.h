// The load distribution screen for the tests that change loads and items and save: a fresh
// database of the store of loja_logistica.h per test, the screen on its own session with the
// documents hidden (every item of the view shows), and helpers that work the grids' cells as
// the user does (the value goes through the grid to the screen's rules).
#pragma once
#include "logistica_teste.h"

#include "logistics/ljdfilog.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljffilog.h"
#include "logistics/ljflogen.h"
#include "logistics/logistics_forms.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QBitArray>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <memory>

namespace logistica {

class TelaLogistica : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite.reset(NovaLoja(QStringLiteral("logistica_carga")));
        // the load numbers go on past the store's loads
        suite->Exec(QStringLiteral("SELECT setval('sqrom', 100)"));
        RegisterLogisticsForms();
        dmFiltro = std::make_unique<TdmFiltroLogistica>();
        filtro = std::make_unique<TfrmFiltroLogistica>();
        PermissoesSessao = QBitArray(500);
        tela = Abre();
    }
    void TearDown() override
    {
        for (TfrmLogisticaEntrega *t : telas_)
            delete t;
        telas_.clear();
        filtro.reset();
        dmFiltro.reset();
        SetModalRunner(nullptr);
        PermissoesSessao = QBitArray();
        suite.reset();
    }
    // A screen of its own session, the documents hidden.
    TfrmLogisticaEntrega *Abre()
    {
        auto *t = qobject_cast<TfrmLogisticaEntrega *>(CriaFormulario(QStringLiteral("frmLogisticaEntrega")));
        EXPECT_NE(t, nullptr);
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->resize(1366, 768);
        t->show();
        t->findChild<QAbstractButton *>(QStringLiteral("bt_Ocultar"))->click();
        telas_ << t;
        return t;
    }

    template <typename T>
    T *W(const char *nome, TfrmLogisticaEntrega *t = nullptr) const
    {
        T *w = (t ? t : tela)->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Clica(const char *botao, TfrmLogisticaEntrega *t = nullptr) { W<QAbstractButton>(botao, t)->click(); }
    Query &Itens(TfrmLogisticaEntrega *t = nullptr) const { return *(t ? t : tela)->Dados().qr_Montagem; }
    Query &Cargas(TfrmLogisticaEntrega *t = nullptr) const { return *(t ? t : tela)->Dados().qr_Cargas; }
    static QString Campo(Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }
    static double Num(Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsFloat(); }

    // Switches to the load view on the load given (branch 001, number unpadded).
    void VisaoCarga(const QString &numero, TfrmLogisticaEntrega *t = nullptr)
    {
        t = t ? t : tela;
        if (t->ModoSemCarga())
            Clica("bt_SemCarga", t);
        ASSERT_TRUE(Cargas(t).Locate(QStringLiteral("CODFIL;SEQUEN"),
                                     {QStringLiteral("001"), numero.rightJustified(10, QLatin1Char(' '))}))
            << numero.toStdString();
    }
    // Back to the items without load (a save refused leaves the other view on).
    void VisaoSemCarga(TfrmLogisticaEntrega *t = nullptr)
    {
        t = t ? t : tela;
        if (!t->ModoSemCarga())
            Clica("bt_SemCarga", t);
    }
    // Goes to the item of that number (unpadded) in the grid, the view it is in.
    void Item(const QString &sequen, TfrmLogisticaEntrega *t = nullptr)
    {
        ASSERT_TRUE(Itens(t).Locate(QStringLiteral("SEQUEN"), sequen.rightJustified(10, QLatin1Char(' '))))
            << sequen.toStdString();
    }
    // The user's choice in a cell of the current row: what the grid hands to the screen.
    static bool Celula(DBGrid *grade, const char *campo, const QVariant &valor)
    {
        const int coluna = grade->ColumnIndex(QLatin1String(campo));
        EXPECT_GE(coluna, 0) << campo;
        const QModelIndex i = grade->model()->index(grade->CurrentLine(), coluna);
        grade->setCurrentIndex(i);
        return grade->model()->setData(i, valor, Qt::EditRole);
    }
    bool NoItem(const char *campo, const QVariant &valor, TfrmLogisticaEntrega *t = nullptr)
    {
        return Celula(W<DBGrid>("gd_Montagem", t), campo, valor);
    }
    bool NaCarga(const char *campo, const QVariant &valor, TfrmLogisticaEntrega *t = nullptr)
    {
        return Celula(W<DBGrid>("gd_Cargas", t), campo, valor);
    }
    // An item separated in a load: state 'P', the quantity, the load's text.
    void Separa(const QString &sequen, double quantidade, const QString &cargas, TfrmLogisticaEntrega *t = nullptr)
    {
        Item(sequen, t);
        NoItem("FLGEST", QStringLiteral("P"), t);
        Item(sequen, t);
        NoItem("CONTEM", QString::number(quantidade).replace(QLatin1Char('.'), QLatin1Char(',')), t);
        if (!cargas.isEmpty()) {
            Item(sequen, t);
            NoItem("CARGAS", cargas, t);
        }
    }
    // Every row of a statement as one text per row, columns separated by "|".
    QStringList Linhas(const QString &sql)
    {
        Query q(&suite->Geral());
        q.SQL().SetText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    // The tables a save writes, whole, for before-and-after comparisons.
    QStringList Tabelas()
    {
        QStringList out;
        for (const char *t : {"tt_rom", "tt_ivo", "tt_ior", "tt_ive", "tt_ivexipe"})
            out << Linhas(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(QLatin1String(t)));
        return out;
    }

    std::unique_ptr<DatabaseSuite> suite;
    Estacao estacao;
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmFiltroLogistica> dmFiltro;
    std::unique_ptr<TfrmFiltroLogistica> filtro;
    TfrmLogisticaEntrega *tela = nullptr;

private:
    QList<TfrmLogisticaEntrega *> telas_;
};

} // namespace logistica
