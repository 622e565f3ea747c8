// The purchase order printed as a buyer prints it: the OK button's menu chooses "Salva" or
// "Salva e Imprime" (built-in layout or a layout file of the folder "PEDIDOS"), the choice holds
// for later OKs; each print goes to the test printer folder and is read back: the header, the
// instalments and the items grouped by the branch that receives them. A print that fails after
// the save leaves the order saved and says so.
#include "fixture_tela_pedidos.h"
#include "sessao_compras.h"
#include "tela_pedido.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfrpedi.h"
#include "shell/ljfckaut.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "support/answerer_script.h"
#include "support/linhas_sql.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMenu>
#include <QPrintDialog>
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

// Orders of the jeans supplier, each with three items of 62.00 whose delivery branches
// alternate (item 1 to 002, item 2 to 001, item 3 to 002) and two instalments of 93.00.
const char *const kFixtureImpressao = R"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori, pedfor)
SELECT '001', lpad(n::text, 8, ' '), 'A', 'F', '001', '   102', '001', '     2', 0,
       timestamp '2025-06-01 10:00', timestamp '2025-06-20 10:00', 3, 186, 0, 0, 0, 0, 186, '001', 1, 'P', 'FORN-' || n
  FROM generate_series(9401, 9406) n;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
SELECT '001', lpad(n::text, 8, ' '), i, i, lpad((n * 10 + i)::text, 10, ' '), '001', '    2', 3, 10 + i,
       CASE i WHEN 1 THEN 'CAL200-AZ-P' WHEN 2 THEN 'CAL200-AZ-M' ELSE 'CAL200-AZ-G' END, 'A', 1, 1, 1, 62, 0, 62, 0,
       0, 12, 62, 7.44, 0, 0, CASE i WHEN 2 THEN '001' ELSE '002' END, 0, 0, 0, 0, 0
  FROM generate_series(9401, 9406) n CROSS JOIN generate_series(1, 3) i;
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar)
SELECT '001', lpad(n::text, 8, ' '), p.numpar, p.datven, 93
  FROM generate_series(9401, 9406) n
 CROSS JOIN (VALUES (' 1', timestamp '2025-07-01 00:00'), (' 2', timestamp '2025-08-01 00:00')) p(numpar, datven);
)SQL";

} // namespace

class ImpressaoPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"impressao_pedido_compra"_s,
                             {QString::fromUtf8(kFixtureTelaPedidos), QString::fromUtf8(kFixtureImpressao)});
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        SessaoComprador();
        ASSERT_TRUE(pastaRelatorios.isValid());
        suite->Exec(u"UPDATE tt_cfg SET rbpath = '%1/'"_s.arg(pastaRelatorios.path()));
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
        achaPar = std::make_unique<TfrmAchaPar>();
        autoriza = std::make_unique<TfrmAutoriza>();
        SetModalRunner([this](QDialog &d) {
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                ++visualizacoes;
                ordemNaImpressao = referenciasDosItens();
                v->SpdBtnImprimir()->click();
                return int(QDialog::Accepted);
            }
            if (qobject_cast<QPrintDialog *>(&d))
                return int(QDialog::Accepted);
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                erroBanco << erro->TextoExibido();
                return int(QDialog::Accepted);
            }
            const int resposta = RespondeFilaIFC(d);
            return resposta >= 0 ? resposta : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        autoriza.reset();
        achaPar.reset();
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    void abre(int numero)
    {
        AbreTelaPedido(suite->Geral(), numero, dm, frm);
        ASSERT_TRUE(frm->EmEdicao);
        respostas.Clear();
    }
    // An item of the OK button's menu by its name, or a layout item by its caption, clicked.
    void escolhe(const QString &nome)
    {
        TRBPopupMenu *menu = frm->PopupMenuPrincipal;
        ASSERT_NE(menu, nullptr);
        menu->AtualizaMenu();
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->objectName() == nome || a->text() == nome) {
                a->trigger();
                QApplication::processEvents();
                return;
            }
        FAIL() << "no menu item " << nome.toStdString();
    }
    void f12()
    {
        QTest::keyClick(frm.get(), Qt::Key_F12);
        QApplication::processEvents();
    }
    QStringList referenciasDosItens() const
    {
        QStringList r;
        Query &q = *dm->Item;
        const int linha = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(u"REFPRO"_s).AsString().trimmed();
        if (linha > 0)
            q.SetRecNo(linha);
        return r;
    }
    QStringList mensagens()
    {
        QStringList t;
        for (const MessageRequest &m : respostas.Shown())
            t << m.caption + u": "_s + m.text;
        respostas.Clear();
        return t;
    }
    QString versao(int numero)
    {
        return LinhasSql(suite->Geral(),
                         u"SELECT versao FROM tt_ped WHERE codfil = '001' AND numped = '%1'"_s.arg(numero, 8))
            .value(0);
    }
    QString pastaPedidos() const { return pastaRelatorios.path() + u"/PEDIDOS"_s; }
    // A layout file in the folder "PEDIDOS": the built-in layout with a title of its own.
    void gravaLayout(const QString &arquivo, const QString &titulo)
    {
        TfrmReportPedido form(*dm);
        QString texto = report::TemplateText(*form.Relatorio(u"rpPedido"_s));
        ASSERT_TRUE(texto.contains(u"\"Valor dos Produtos:\""_s));
        texto.replace(u"\"Valor dos Produtos:\""_s, u"\""_s + titulo + u"\""_s);
        QFile f(pastaPedidos() + u'/' + arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    QTemporaryDir pastaRelatorios;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAutoriza> autoriza;
    ScriptedAnswerer respostas;
    QStringList erroBanco;
    int visualizacoes = 0;
    QStringList ordemNaImpressao;   // the items' order while the viewer showed them
};

// "Salva" saves without a print, also on the next F12; "Salva e Imprime" → "Padrão" prints at
// once and at every later OK of the run, one PDF each: the header, the two instalments and the
// items grouped by delivery branch (the screen has them in item order again afterwards).
TEST_F(ImpressaoPedidoCompra, SalvaNaoImprimeESalvaEImprimeImprimeACadaOk)
{
    PrinterFolderFixture impressora;
    abre(9401);
    const QString antes = versao(9401);
    escolhe(u"MenuItemSalva"_s);
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_NE(versao(9401), antes) << "saved";
    abre(9401);
    f12();
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(visualizacoes, 0);
    EXPECT_TRUE(impressora.Jobs().isEmpty());

    abre(9401);
    escolhe(u"MenuPadrao"_s);
    EXPECT_FALSE(frm->EmEdicao);
    ASSERT_EQ(impressora.Jobs().size(), 1);
    EXPECT_EQ(ordemNaImpressao, (QStringList{u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s, u"CAL200-AZ-G"_s}));
    EXPECT_EQ(referenciasDosItens(), (QStringList{u"CAL200-AZ-P"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-G"_s}));
    EXPECT_TRUE(mensagens().isEmpty());

    const QString copia = KeepPrint(impressora.LastJob(), u"pedido_compra"_s);
    PrintedPdf pdf(copia);
    ASSERT_TRUE(pdf.Valid());
    pdf.PageImage(0, 90).save(QString(copia).replace(u".pdf"_s, u".png"_s));
    const QString texto = pdf.Text();
    for (const QString &esperado :
         {u"Pedido:"_s, u"9401"_s, u"Filial:"_s, u"Página:"_s, u"Moeda:"_s, u"Data de Entrega:"_s, u"20/06/2025"_s,
          u"Criação:"_s, u"01/06/2025"_s, u"Fornecedor:"_s, u"102"_s, u"Valor dos Produtos:"_s, u"186,00"_s,
          u"Valor Líquido:"_s, u"Nº do Pedido do Fornecedor:"_s, u"FORN-9401"_s, u"Vencimento"_s, u"01/07/2025"_s,
          u"01/08/2025"_s, u"$93,00"_s, u"Referência"_s, u"Descrição do produto"_s, u"Entrega"_s,
          u"Lojara VuvoZizize - Versão:"_s, u"Emitido em"_s, u"GERENTE"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // the items by delivery branch: 001's item first, then 002's two in item order
    const qsizetype m = texto.indexOf(u"CAL200-AZ-M"_s), p = texto.indexOf(u"CAL200-AZ-P"_s),
                    g = texto.indexOf(u"CAL200-AZ-G"_s);
    EXPECT_TRUE(m >= 0 && m < p && p < g) << texto.toStdString();

    // a plain OK later in the run prints again
    abre(9401);
    f12();
    EXPECT_EQ(impressora.Jobs().size(), 2);
    abre(9401);
    escolhe(u"MenuItemSalva"_s);
    EXPECT_EQ(impressora.Jobs().size(), 2);
}

// "Padrão" prints the built-in layout even when "PEDIDOS" holds layout files; a layout file
// chosen in the menu prints with that file, and later OKs keep it.
TEST_F(ImpressaoPedidoCompra, PadraoIgnoraArquivosEUmArquivoEscolhidoImprimeComEle)
{
    PrinterFolderFixture impressora;
    abre(9402);
    gravaLayout(u"MEU PEDIDO.RTM"_s, u"TOTAL DA CASA:"_s);
    const struct {
        const char *escolha;   // menu item (null: a plain F12)
        bool doArquivo;        // the file's layout printed
    } casos[] = {
        {"MenuPadrao", false},
        {"MEU PEDIDO", true},
        {nullptr, true},
        {"MenuPadrao", false},
    };
    int n = 0;
    for (const auto &c : casos) {
        abre(9402);
        if (c.escolha)
            escolhe(QString::fromLatin1(c.escolha));
        else
            f12();
        ++n;
        ASSERT_EQ(impressora.Jobs().size(), n) << n;
        const QString copia = KeepPrint(impressora.LastJob(), u"pedido_compra_layout_%1"_s.arg(n));
        const QString texto = PrintedPdf(copia).Text();
        EXPECT_EQ(texto.contains(u"TOTAL DA CASA:"_s), c.doArquivo) << n << "\n" << texto.toStdString();
        EXPECT_EQ(texto.contains(u"Valor dos Produtos:"_s), !c.doArquivo) << n;
    }
}

// The menu lists the files of "PEDIDOS" under "Salva e Imprime" and those of the work branch's
// own folder under "Filial"; a branch without a folder gets it, and its sub-menu stays empty.
TEST_F(ImpressaoPedidoCompra, PastaDaFilialCriadaComSubmenuVazio)
{
    const struct {
        const char *filial;
        bool arquivoNaFilial;
    } casos[] = {{"001", false}, {"003", true}};
    for (const auto &c : casos) {
        FilialTrabalho = QString::fromLatin1(c.filial);
        const QString pastaFilial = pastaPedidos() + u'/' + FilialTrabalho;
        if (c.arquivoNaFilial) {
            QDir().mkpath(pastaFilial);
            QFile f(pastaFilial + u"/DA FILIAL.RTM"_s);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(QFileInfo(pastaFilial).isDir()) << c.filial;
        auto *filial = frm->PopupMenuPrincipal->findChild<QMenu *>(u"MenuFilial_itens"_s);
        ASSERT_NE(filial, nullptr);
        EXPECT_EQ(filial->title(), u"Relatórios da Filial "_s + FilialTrabalho);
        QStringList itens;
        for (QAction *a : filial->actions())
            if (!a->isSeparator())
                itens << a->text();
        EXPECT_EQ(itens, c.arquivoNaFilial ? QStringList{u"DA FILIAL"_s} : QStringList()) << c.filial;
        frm.reset();
    }
}

// A print that fails after the commit (a layout file the engine cannot read) leaves the order
// saved and the screen out of edit mode with the items in item order, and says so in a warning
// of ours; never the save's error.
TEST_F(ImpressaoPedidoCompra, FalhaNaImpressaoDepoisDeGravarDizQueOPedidoFoiGravado)
{
    PrinterFolderFixture impressora;
    abre(9403);
    {
        QFile f(pastaPedidos() + u"/QUEBRADO.RTM"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Report rpPedido\n  object Banana\n  end\nend\n");
    }
    const QString antes = versao(9403);
    escolhe(u"QUEBRADO"_s);
    EXPECT_NE(versao(9403), antes) << "saved";
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_TRUE(impressora.Jobs().isEmpty());
    EXPECT_TRUE(erroBanco.isEmpty());
    const QStringList ditas = mensagens();
    ASSERT_EQ(ditas.size(), 1) << ditas.join(u"\n"_s).toStdString();
    EXPECT_TRUE(ditas.at(0).startsWith(u"Aviso: "_s + TfrmPedCompra::kPedidoGravadoSemImpressao))
        << ditas.at(0).toStdString();
    EXPECT_FALSE(ditas.at(0).contains(u"Erro ao gravar pedido."_s));
    EXPECT_EQ(referenciasDosItens(), (QStringList{u"CAL200-AZ-P"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-G"_s}));
    SalvaTela(frm.get(), u"pedido_compra_falha_impressao"_s);

    // the order opens and saves again as usual
    abre(9403);
    escolhe(u"MenuItemSalva"_s);
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_TRUE(mensagens().isEmpty());
}
