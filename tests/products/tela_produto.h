// The product registration screen for the tests: a database of the demo store per suite, the
// data module, and the screen with some of its tabs' operations replaced by recording versions
// (the recorded loads open each dataset for the product named in the header, as the real ones do).
#pragma once
#include "support/paths.h"
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/folders.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/celula_grade.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QEvent>
#include <QModelIndex>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <functional>

namespace produto {

using namespace Qt::StringLiterals;

// A step of the screen made to fail by a test, naming itself.
class EFalhaSimulada : public Exception {
public:
    explicit EFalhaSimulada(const QString &operacao)
        : Exception(u"A operação %1 falhou."_s.arg(operacao)), Operacao(operacao)
    {
    }
    QString Operacao;
};

// The first column of a statement's first row, as text.
inline QString Valor(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Picks the item of that value in a combo cell of the grid's current row, then Enter.
inline void EscolheNaCelula(DBGrid *g, const QString &campo, const QString &valor)
{
    const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
    ASSERT_TRUE(i.isValid()) << campo.toStdString();
    g->setFocus();
    g->setCurrentIndex(i);
    g->edit(i);
    auto *c = g->viewport()->findChild<QComboBox *>();
    ASSERT_NE(c, nullptr) << campo.toStdString();
    const int item = c->findData(valor);
    ASSERT_GE(item, 0) << campo.toStdString() << " " << valor.toStdString();
    c->setCurrentIndex(item);
    QTest::keyClick(c, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types into a text cell of the grid's current row (its editor, the text with a decimal comma),
// then Enter.
inline void DigitaNaCelula(DBGrid *g, const QString &campo, const QString &texto)
{
    const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
    ASSERT_TRUE(i.isValid()) << campo.toStdString();
    g->setFocus();
    g->setCurrentIndex(i);
    g->edit(i);
    auto *e = g->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(e, nullptr) << campo.toStdString();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A value given to a cell of the grid's current row as its column takes it: picked in a combo
// column, typed into any other.
inline void DaNaCelula(DBGrid *g, const QString &campo, const QString &valor)
{
    if (g->ColumnKind(g->ColumnIndex(campo)) == GridColumnKind::Combo)
        EscolheNaCelula(g, campo, valor);
    else
        DigitaNaCelula(g, campo, valor);
}

// A new item of the product screen's grade, as the clerk adds it: "btInsereGrade" clicked, its
// colour and size picked in their cells, its reference typed.
inline void InsereItemDaGrade(QWidget *tela, DBGrid *g, int cor, int tam, const QString &refpro)
{
    auto *insere = tela->findChild<QAbstractButton *>(u"btInsereGrade"_s);
    ASSERT_NE(insere, nullptr);
    insere->click();
    ASSERT_NO_FATAL_FAILURE(EscolheNaCelula(g, u"CODCOR"_s, QString::number(cor)));
    ASSERT_NO_FATAL_FAILURE(EscolheNaCelula(g, u"CODTAM"_s, QString::number(tam)));
    ASSERT_NO_FATAL_FAILURE(DigitaNaCelula(g, u"REFPRO"_s, refpro));
}

// The grade item of that colour and size clicked in the product screen's items grid, on its
// reference; the grid's dataset then stands on it.
inline void ClicaItemDaGrade(DBGrid *g, int cor, int tam)
{
    ASSERT_NE(g, nullptr);
    const int linha = ClicaLinhaGrade(g, u"REFPRO"_s, [cor, tam](Query &q) {
        return q.FieldByName(u"CODCOR"_s).AsInteger() == cor && q.FieldByName(u"CODTAM"_s).AsInteger() == tam;
    });
    ASSERT_GE(linha, 0) << cor << "/" << tam;
    ASSERT_EQ(g->DataSet()->FieldByName(u"CODCOR"_s).AsInteger(), cor);
    ASSERT_EQ(g->DataSet()->FieldByName(u"CODTAM"_s).AsInteger(), tam);
}

class TelaGravando : public TfrmProduto {
public:
    using TfrmProduto::TfrmProduto;
    // the operations called from outside a load, in order
    QStringList chamadas;
    // the operations of the tabs' own work a load called, in order
    QStringList naCarga;
    bool resultadoSalva = true;
    std::function<void()> aoSalvar;
    std::function<void()> aoCarregar;
    int carregando = 0;

    // the recorded operation of that name fails
    QString pendente;
    void grava(const QString &chamada)
    {
        (carregando ? naCarga : chamadas) << chamada;
        if (chamada == pendente)
            throw EFalhaSimulada(chamada);
    }
    void CarregaProduto(bool novo) override
    {
        chamadas << u"CarregaProduto(%1)"_s.arg(int(novo));
        naCarga.clear();
        if (aoCarregar)
            aoCarregar();
        ++carregando;
        const auto fim = qScopeGuard([this] { --carregando; });
        TfrmProduto::CarregaProduto(novo);
    }
    void PreencheOpcoesUnicas() override
    {
        chamadas << u"PreencheOpcoesUnicas"_s;
        TfrmProduto::PreencheOpcoesUnicas();
    }
    // the header lock made to fail outside a load
    bool falhaTravaCabecalho = false;
    void TravaCabecalho(bool trava) override
    {
        grava(u"TravaCabecalho(%1)"_s.arg(int(trava)));
        if (falhaTravaCabecalho && !carregando)
            throw EFalhaSimulada(u"TravaCabecalho"_s);
        TfrmProduto::TravaCabecalho(trava);
    }
    bool Salva() override
    {
        chamadas << u"Salva(%1)"_s.arg(int(Salvando()));
        if (aoSalvar)
            aoSalvar();
        return resultadoSalva;
    }
    void LimpaNavegador() override
    {
        grava(u"LimpaNavegador"_s);
        TfrmProduto::LimpaNavegador();
    }
    void Bloqueia(bool trava, int grupo) override
    {
        grava(u"Bloqueia(%1,%2)"_s.arg(int(trava)).arg(grupo));
        TfrmProduto::Bloqueia(trava, grupo);
    }
    // the suggestions run as they are, recorded
    void ConfiguraSugestao(const QString &tipo) override
    {
        grava(u"ConfiguraSugestao(%1)"_s.arg(tipo));
        TfrmProduto::ConfiguraSugestao(tipo);
    }
    // the tax page's operations run as they are, recorded outside a load
    void LiberaIMU() override
    {
        if (!carregando)
            chamadas << u"LiberaIMU"_s;
        TfrmProduto::LiberaIMU();
    }
    void PadraoIMU() override
    {
        if (!carregando)
            chamadas << u"PadraoIMU"_s;
        TfrmProduto::PadraoIMU();
    }
    void AjustaEdicaoIMU() override
    {
        if (!carregando)
            chamadas << u"AjustaEdicaoIMU"_s;
        TfrmProduto::AjustaEdicaoIMU();
    }

    // --- the steps of the tabs' own work: recorded; the ones that open a list open it for the
    // product loaded, as their tabs will
    QString chaveFilial() const { return Dados().Produto->FieldByName(u"FILMAT"_s).AsString(); }
    QString chaveCodigo() const { return Dados().Produto->FieldByName(u"CODMAT"_s).AsString(); }
    void abre(Query *q, const QString &nome)
    {
        grava(nome);
        Dados().AbreParaProduto(*q, chaveFilial(), chaveCodigo());
    }
    // the deactivation steps run as they are, recorded
    void OcultaItensInativos() override
    {
        grava(u"OcultaItensInativos"_s);
        TfrmProduto::OcultaItensInativos();
    }
    void MontaMenuDesativacao() override
    {
        grava(u"MontaMenuDesativacao"_s);
        TfrmProduto::MontaMenuDesativacao();
    }
    QString DescricaoInativacao(const QVariant &codina) override
    {
        grava(u"DescricaoInativacao"_s);
        return TfrmProduto::DescricaoInativacao(codina);
    }
    // the product page's operations run as they are, recorded
    void cbTipoCloseUp() override
    {
        grava(u"cbTipoCloseUp"_s);
        TfrmProduto::cbTipoCloseUp();
    }
    void DBUSALOTClick() override
    {
        grava(u"DBUSALOTClick"_s);
        TfrmProduto::DBUSALOTClick();
    }
    void cbTIPMPBCloseUp() override
    {
        grava(u"cbTIPMPBCloseUp"_s);
        TfrmProduto::cbTIPMPBCloseUp();
    }
    bool ClasseCombustivel() override
    {
        grava(u"ClasseCombustivel"_s);
        return TfrmProduto::ClasseCombustivel();
    }
    void CarregaSugestoesVenda() override
    {
        grava(u"CarregaSugestoesVenda"_s);
        TfrmProduto::CarregaSugestoesVenda();
    }
    void CarregaImpostosEstaduais() override
    {
        grava(u"CarregaImpostosEstaduais"_s);
        TfrmProduto::CarregaImpostosEstaduais();
    }
    void CarregaImpostosMunicipais() override
    {
        grava(u"CarregaImpostosMunicipais"_s);
        TfrmProduto::CarregaImpostosMunicipais();
    }
    void CarregaImpostosFornecedor() override
    {
        grava(u"CarregaImpostosFornecedor"_s);
        TfrmProduto::CarregaImpostosFornecedor();
    }
    void CarregaModeloNCM() override
    {
        grava(u"CarregaModeloNCM"_s);
        TfrmProduto::CarregaModeloNCM();
    }
    void PreencheUFOrigem() override
    {
        grava(u"PreencheUFOrigem"_s);
        TfrmProduto::PreencheUFOrigem();
    }
    void tsImpostosComplementoShow() override
    {
        grava(u"tsImpostosComplementoShow"_s);
        TfrmProduto::tsImpostosComplementoShow();
    }
    void MostraServico() override
    {
        grava(u"MostraServico"_s);
        TfrmProduto::MostraServico();
    }
    void FiltraSugestoesVenda() override
    {
        grava(u"FiltraSugestoesVenda"_s);
        TfrmProduto::FiltraSugestoesVenda();
    }
};

// The demo store, loaded once per suite.
inline DatabaseSuite *NovaLoja(const QString &nome)
{
    auto *suite = new DatabaseSuite(nome);
    // the demo's logins are the cluster's
    const auto papeis = testdb::lockClusterRoles();
    const QStringList arquivos =
        QDir(testpaths::SourceDir() + QStringLiteral("/db/demo")).entryList({u"*.sql"_s}, QDir::Files, QDir::Name);
    for (const QString &a : arquivos)
        suite->Exec(LeArquivoProjeto(u"db/demo/"_s + a));
    return suite;
}

class TelaProduto : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = NovaLoja(u"produto_tela"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        SetUserTemporaryFolder(pasta.filePath(u"tmp"_s));
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        suite->Exec(u"DELETE FROM tt_ied WHERE tabela = 'PRO'"_s);
        // a user with every permission (the price columns open with 70)
        PermissoesSessao = QBitArray(1000, true);
        dm = std::make_unique<TdmProduto>();
    }
    void TearDown() override
    {
        delete tela.data();
        dm.reset();
        LocalizadoresPrograma().LocalizaProduto = nullptr;
        LocalizadoresPrograma().LocalizaProdutor = nullptr;
        SetModalRunner(nullptr);
        SetUserTemporaryFolder(QString());
        PermissoesSessao = QBitArray();
    }
    TelaGravando *Abre()
    {
        tela = new TelaGravando;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        QApplication::setActiveWindow(tela);
        tela->FormCreate();
        tela->FormShow();
        tela->chamadas.clear();
        return tela;
    }
    // The screen with the demo T-shirt (2 colours x 3 sizes) loaded in edit mode.
    void Carrega(const QString &codigo = u"1"_s)
    {
        if (!tela)
            Abre();
        W<QComboBox>("EditFilial")->setCurrentText(u"001"_s);
        W<QLineEdit>("EditCodigo")->setText(codigo);
        tela->EditCodigoExit();
    }
    // The code of branch 001 typed into the header and Tab pressed.
    void Digita(const QString &codigo)
    {
        if (!tela)
            Abre();
        W<QComboBox>("EditFilial")->setCurrentText(u"001"_s);
        auto *edit = W<QLineEdit>("EditCodigo");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, codigo);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    bool Habilitado(const char *nome) const { return W<QWidget>(nome)->isEnabled(); }
    void Clica(const char *nome) { W<QAbstractButton>(nome)->click(); }
    void Direitos(bool inclui, bool altera, bool exclui = true)
    {
        const auto f = [](bool b) { return b ? u"'T'"_s : u"'F'"_s; };
        suite->Exec(u"INSERT INTO tt_ied (tabela, inclui, altera, exclui) VALUES ('PRO', %1, %2, %3)"_s
                        .arg(f(inclui), f(altera), f(exclui)));
    }

    static inline DatabaseSuite *suite = nullptr;
    QTemporaryDir pasta;
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmProduto> dm;
    QPointer<TelaGravando> tela;
};

} // namespace produto
