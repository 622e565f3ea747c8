// The purchase suggestion printed as a buyer prints it: the menu beside OK chooses "Salvar" or
// "Salvar e Imprimir" with the general view or the view per branch, the choice holds for the
// later OKs of the run; each print goes to the test printer folder and is read back: the title
// with the branch and the search's filter text as typed, the rows, per branch one group per
// reference with a line per branch. A print that fails after the rows went into the order says
// so and the rows are not put in a second time.
#include "demo_compras.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfsgcom.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QMap>
#include <QPoint>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// The steps that put rows into the order, counted; the print is the dialog's own.
class AcoesContadas : public AcoesSugestao {
public:
    void AtualizaUltimoPreco() override {}
    void InsereItensPedido() override { ++insercoes; }
    int insercoes = 0;
};

} // namespace

class ImpressaoSugestao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"impressao_sugestao"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(LeArquivoProjeto(u"db/demo/350_sugestao_compra.sql"_s));
        // a supplier whose name holds an apostrophe
        suite->Exec(u"UPDATE tt_cli SET nomcli = 'CONFECÇÕES D''ÁVILA LTDA' WHERE filcli = '001' AND codcli = '   101'"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        IniFile(ArquivoIni()).EraseSection(sugcom::kSecao);
        ASSERT_TRUE(pastaRelatorios.isValid());
        suite->Exec(u"UPDATE tt_cfg SET rbpath = '%1/'"_s.arg(pastaRelatorios.path()));
        TFrmsugcom::Imprime = false;
        TFrmsugcom::VisaoEscolhida.clear();
        TFrmsugcom::LayoutEscolhido.clear();
        dummy = std::make_unique<TDUMMY>();
        achaPar = std::make_unique<TfrmAchaPar>();
        SetModalRunner([this](QDialog &d) {
            if (&d == frm.get()) {
                d.show();
                QApplication::setActiveWindow(&d);
                QApplication::processEvents();
                return int(QDialog::Rejected);
            }
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                ++visualizacoes;
                linhasPorFilial.clear();
                Query &q = *dm->qrSugFilial;
                if (q.Active())
                    for (q.First(); !q.Eof(); q.Next())
                        linhasPorFilial[q.FieldByName(u"REFPRO"_s).AsString().trimmed()]
                            << q.FieldByName(u"CODFIL"_s).AsString().trimmed();
                v->SpdBtnImprimir()->click();
                return int(QDialog::Accepted);
            }
            if (qobject_cast<QPrintDialog *>(&d))
                return int(QDialog::Accepted);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        if (frm)
            frm->hide();
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        achaPar.reset();
        dummy.reset();
        TFrmsugcom::Imprime = false;
        TFrmsugcom::VisaoEscolhida.clear();
        TFrmsugcom::LayoutEscolhido.clear();
    }

    void abre()
    {
        dm = std::make_unique<TDmsugcom>(suite->Geral());
        frm = std::make_unique<TFrmsugcom>(nullptr, dm.get());
        frm->SetAcoes(&acoes);
        frm->resize(1280, 760);
        frm->Executa(QString(), QString(), 0, 0);
        QApplication::processEvents();
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void tecla(Qt::Key k)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), k);
        QApplication::processEvents();
    }
    void escolhe(const char *combo, int indice)
    {
        auto *c = W<QComboBox>(combo);
        c->setCurrentIndex(indice);
        Q_EMIT c->activated(indice);
    }
    void marca(const char *caixa)
    {
        auto *c = W<QCheckBox>(caixa);
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
    }
    // Supplier 101's products, a week ahead, any balance; the branches given ticked (none: the
    // whole company); then F4.
    void pesquisa(const QStringList &filiais = {})
    {
        QApplication::setActiveWindow(frm.get());
        escolhe("Cmbcomparativo", 0);
        auto *d = W<QDateEdit>("DtEstoque");
        d->setFocus();
        d->setDate(DataHoraServidor().date().addDays(7));
        marca("CheckBoxFornecedor");
        escolhe("edFornecedorFil", W<QComboBox>("edFornecedorFil")->findData(u"001"_s));
        auto *e = W<QLineEdit>("ComboDlgFornecedor");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, u"101"_s);
        tecla(Qt::Key_Tab);
        escolhe("luTPR1", 0);
        escolhe("luTPR2", 0);
        if (!filiais.isEmpty()) {
            marca("CheckBoxFil");
            for (int i = 0; i < frm->Filiais().Count(); ++i)
                frm->Filiais().Marca(i, filiais.contains(frm->Filiais().Valor(i)));
        }
        tecla(Qt::Key_F4);
        ASSERT_TRUE(dm->qrDim_Pesquisa->Active());
        ASSERT_FALSE(dm->qrDim_Pesquisa->IsEmpty());
    }
    // OK pressed (or the menu item of that name chosen); then Yes or No to a new search.
    void ok(const char *item = nullptr, int novaPesquisa = mb::IDYES)
    {
        respostas.Queue(novaPesquisa);
        if (!item) {
            QTest::mouseClick(W<QPushButton>("btOK"), Qt::LeftButton);
        } else {
            frm->PopupMenuPrincipal->AtualizaMenu();
            QAction *escolhido = nullptr;
            for (QAction *a : frm->PopupMenuPrincipal->findChildren<QAction *>())
                if (a->objectName() == QString::fromLatin1(item) || a->text() == QString::fromLatin1(item))
                    escolhido = a;
            ASSERT_NE(escolhido, nullptr) << item;
            escolhido->trigger();
        }
        QApplication::processEvents();
    }
    QString texto(const PrinterFolderFixture &impressora, const QString &nome)
    {
        const QString copia = KeepPrint(impressora.LastJob(), nome);
        PrintedPdf pdf(copia);
        EXPECT_TRUE(pdf.Valid());
        pdf.PageImage(0, 90).save(QString(copia).replace(u".pdf"_s, u".png"_s));
        return pdf.Text();
    }
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }

    QTemporaryDir pastaRelatorios;
    std::unique_ptr<TDUMMY> dummy;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TDmsugcom> dm;
    std::unique_ptr<TFrmsugcom> frm;
    AcoesContadas acoes;
    ScriptedAnswerer respostas;
    int visualizacoes = 0;
    QMap<QString, QStringList> linhasPorFilial;   // the per-branch rows the viewer showed
};

// The first OK of a run prints nothing; "Salvar e Imprimir" → "Visão Geral" → "Padrão" prints the
// general view, and so does every later plain OK until "Salvar": the title with "TODAS" after
// "Filial:", the legends, the filter text with the server's date for the empty period and the
// supplier's name whole, the rows.
TEST_F(ImpressaoSugestao, EscolhaDaVisaoGeralValeParaOsOksSeguintes)
{
    PrinterFolderFixture impressora;
    abre();
    pesquisa();
    ok();
    EXPECT_EQ(visualizacoes, 0);
    EXPECT_EQ(acoes.insercoes, 1);

    pesquisa();
    SalvaTela(frm.get(), u"sugestao_menu_ok"_s);
    QStringList referencias;
    for (dm->qrDim_Pesquisa->First(); !dm->qrDim_Pesquisa->Eof(); dm->qrDim_Pesquisa->Next())
        referencias << dm->qrDim_Pesquisa->FieldByName(u"REFPRO"_s).AsString().trimmed();
    ok("PadraoGeral");
    ASSERT_EQ(impressora.Jobs().size(), 1);
    EXPECT_EQ(acoes.insercoes, 2);
    const QString t = texto(impressora, u"sugestao_visao_geral"_s);
    const QString hoje = DataHoraServidor().date().toString(u"dd/MM/yyyy"_s);
    for (const QString &esperado :
         {u"Sugestão de Compra - Visão Geral"_s, u"COMPARAÇÃO POR:"_s,
          QString(u"Período de avaliação: "_s + hoje), u"Fornecedor: CONFECÇÕES D'ÁVILA LTDA"_s,
          u"TVPA - Total de Vendas no Período Avaliado"_s, u"MDPA - Média por Dia do Período Avaliado"_s,
          u"DECP - Dias para Esgotamento com Pedido"_s, u"DESP - Dias para Esgotamento sem Pedido"_s, u"Referência"_s,
          u"Preço de"_s, u"Totais:"_s, u"Usuário:"_s, u"GERENTE"_s, u"Página:"_s})
        EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression(u"Filial:\\s+TODAS"_s))) << t.toStdString();
    // the filter text's lines print one under the other, none run into the one before
    for (const char *linha : {"Manter estoque até:", "Saldo:", "Período de avaliação:", "Ordenado por:", "Fornecedor:"})
        EXPECT_TRUE(t.contains(QRegularExpression(u"(^|\\n)"_s + QString::fromUtf8(linha)))) << linha;
    for (const QString &r : referencias)
        EXPECT_TRUE(t.contains(r)) << r.toStdString();

    // later plain OKs of the run print the same view; "Salvar" stops it
    pesquisa();
    ok();
    EXPECT_EQ(impressora.Jobs().size(), 2);
    EXPECT_TRUE(texto(impressora, u"sugestao_visao_geral_2"_s).contains(u"Sugestão de Compra - Visão Geral"_s));
    pesquisa();
    ok("MenuSalva");
    pesquisa();
    ok(nullptr, mb::IDNO);
    EXPECT_EQ(impressora.Jobs().size(), 2);
    EXPECT_EQ(acoes.insercoes, 5);
    EXPECT_EQ(frm->result(), int(QDialog::Accepted));
}

// "Última Compra" of an item whose last purchase date is the empty date (as the programs that
// book invoices store "no purchase") prints nothing; a real date prints as the day.
TEST_F(ImpressaoSugestao, UltimaCompraComADataVaziaSaiEmBranco)
{
    suite->Exec(u"UPDATE tt_gra SET datcom = CASE refpro WHEN 'CAM100-BR-G' THEN timestamp '1899-12-30 00:00:00'"
                " ELSE timestamp '2026-02-14 10:00:00' END WHERE refpro IN ('CAM100-BR-G', 'CAM100-BR-M')"_s);
    const auto volta = qScopeGuard(
        [] { suite->Exec(u"UPDATE tt_gra SET datcom = NULL WHERE refpro IN ('CAM100-BR-G', 'CAM100-BR-M')"_s); });
    PrinterFolderFixture impressora;
    abre();
    pesquisa();
    ok("PadraoGeral");
    ASSERT_EQ(impressora.Jobs().size(), 1);
    const QString t = texto(impressora, u"sugestao_ultima_compra_vazia"_s);
    EXPECT_TRUE(t.contains(u"CAM100-BR-G"_s)) << t.toStdString();
    EXPECT_TRUE(t.contains(u"14/02/2026"_s)) << t.toStdString();
    EXPECT_FALSE(t.contains(u"1899"_s)) << t.toStdString();
}

// The view per branch from a company-wide search: one group per reference, printed once, with
// a line per branch; the branch filter's text prints whole, apostrophes and all.
TEST_F(ImpressaoSugestao, VisaoPorFilialAgrupaPorReferenciaComUmaLinhaPorFilial)
{
    PrinterFolderFixture impressora;
    abre();
    pesquisa();
    ok("PadraoFilial");
    ASSERT_EQ(impressora.Jobs().size(), 1);
    ASSERT_FALSE(linhasPorFilial.isEmpty());
    const QString t = texto(impressora, u"sugestao_visao_filial"_s);
    EXPECT_TRUE(t.contains(u"Sugestão de Compra - Visão Por Filial"_s)) << t.toStdString();
    EXPECT_TRUE(t.contains(u"TVPA - Total de Vendas do Período Avaliado"_s));
    for (auto i = linhasPorFilial.cbegin(); i != linhasPorFilial.cend(); ++i) {
        EXPECT_GE(i.value().size(), 2) << i.key().toStdString() << ": a line per branch";
        EXPECT_EQ(i.value().size(), QSet<QString>(i.value().begin(), i.value().end()).size()) << i.key().toStdString();
        EXPECT_EQ(t.count(i.key()), 1) << i.key().toStdString() << "\n" << t.toStdString();
    }
    EXPECT_FALSE(dm->qrSugFilial->Active());

    // a search of two branches prints their codes as the filter shows them
    pesquisa({u"001"_s, u"002"_s});
    ok("PadraoGeral");
    ASSERT_EQ(impressora.Jobs().size(), 2);
    const QString g = texto(impressora, u"sugestao_filtro_filiais"_s);
    EXPECT_TRUE(g.contains(u"Filial: '001','002'"_s)) << g.toStdString();
}

// A print that fails after the rows went into the order (a layout file the engine cannot read)
// is told as such; the dialog goes on as after a print, and the rows went in once.
TEST_F(ImpressaoSugestao, FalhaNaImpressaoNaoRepeteAInsercao)
{
    PrinterFolderFixture impressora;
    abre();
    {
        ASSERT_TRUE(QDir().mkpath(pastaRelatorios.path() + u"/SUGVIGER"_s));
        QFile f(pastaRelatorios.path() + u"/SUGVIGER/QUEBRADO.RTM"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Report rpSugestao\n  object Banana\n  end\nend\n");
    }
    pesquisa();
    respostas.Queue(mb::IDOK);   // the warning
    ok("QUEBRADO", mb::IDNO);
    EXPECT_EQ(acoes.insercoes, 1);
    EXPECT_TRUE(impressora.Jobs().isEmpty());
    const QStringList ditas = mensagens();
    ASSERT_EQ(ditas.size(), 2) << ditas.join(u"\n"_s).toStdString();
    EXPECT_TRUE(ditas.at(0).startsWith(sugcom::kImpressaoFalhou)) << ditas.at(0).toStdString();
    EXPECT_EQ(ditas.at(1), u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s);
    EXPECT_EQ(frm->result(), int(QDialog::Accepted));
}
