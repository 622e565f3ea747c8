// The price formation print-out read back as a user's tools read it: the PDF of the preview with
// each document's heading and totals, each row's four blocks, the current profit or loss label
// (the loss in red on the page), and the warning without a default printer.
#include "support/paths.h"
#include "platform/answerer.h"
#include "platform/report/output.h"
#include "pricing/ljifmcpr.h"
#include "shell/ljfrelat.h"
#include "support/answerer_script.h"
#include "support/print.h"
#include "support/testdb.h"
#include "fmcpr_itens.h"

#include <QColor>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ImpressaoFormacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite = std::make_unique<DatabaseSuite>(u"fmcpr_impressao"_s);
        suite->Exec(fmcpr::kLoja);
        // the trousers came on a second invoice, with a loss at the current price; the second
        // shirt has a profit, the first exactly none
        suite->Exec(u"UPDATE tw_fpv SET sequen = '0000000078', numnot = '      124', docume = 'NF 1/124', "
                    "vlrfre = 17.5, vlrliq = 321.09, observ = NULL, lucatu = -7.5 WHERE codmat = '  902'; "
                    "UPDATE tw_fpv SET lucatu = 4.25 WHERE codmat = '  901' AND codtam = 912"_s);
        itens = fmcpr::AbreItens(suite->Db());
        ASSERT_EQ(itens->RecordCount(), 3);
    }
    void TearDown() override { SetModalRunner(nullptr); }

    // The preview as the user gets it, kept as a PDF.
    QString Visualiza(const QString &nome)
    {
        QString pdf;
        SetModalRunner([&](QDialog &d) {
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                QDir().mkpath(testpaths::PrintsDir());
                pdf = QDir(testpaths::PrintsDir()).filePath(nome + u".pdf"_s);
                report::WritePdf(v->Documento(), pdf);
            }
            return int(QDialog::Accepted);
        });
        VisualizaFormacaoPreco(nullptr, *itens);
        SetModalRunner(nullptr);
        return pdf;
    }

    // Red dots on the printed pages.
    static int RedPixels(const PrintedPdf &pdf)
    {
        int n = 0;
        for (int p = 0; p < pdf.PageCount(); ++p)
            n += RedPixels(pdf.PageImage(p, 100));
        return n;
    }
    static int RedPixels(const QImage &page)
    {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    ++n;
            }
        return n;
    }

    std::unique_ptr<DatabaseSuite> suite;
    std::unique_ptr<Query> itens;
    ScriptedAnswerer respostas;
};

TEST_F(ImpressaoFormacao, EachDocumentWithItsRowsAndTheCurrentProfitOrLoss)
{
    itens->SetRecNo(2);
    const QString arquivo = Visualiza(u"formacao_preco"_s);
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_EQ(itens->RecNo(), 2);   // the list's cursor where it was
    PrintedPdf pdf(arquivo);
    ASSERT_TRUE(pdf.Valid());
    // as a reader copies it: the font's ligatures ("fi") as their letters
    const QString texto = pdf.Text().normalized(QString::NormalizationForm_KC);
    const auto vezes = [&](const QString &t) { return int(texto.count(t)); };

    for (const QString &t : {u"Preços de venda"_s, u"Nome da Empresa"_s, u"Página 1 de "_s})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();

    // one heading per document, each above its own rows
    const QStringList documentos = texto.split(u"Documento:"_s);
    ASSERT_EQ(documentos.size(), 3) << texto.toStdString();
    struct Documento {
        const char *docume, *frete, *liquido;
        int camisas, bermudas;
    };
    const Documento esperados[] = {{"NF 1/123", "7,00", "498,76", 2, 0}, {"NF 1/124", "17,50", "321,09", 0, 1}};
    for (int i = 0; i < 2; ++i) {
        const QString &bloco = documentos.at(i + 1);
        const Documento &e = esperados[i];
        SCOPED_TRACE(e.docume);
        for (const QString &t :
             {QString::fromLatin1(e.docume), u"Fornecedor:"_s, u"001"_s, u"501"_s, u"FORNECEDOR DE PRECOS LTDA"_s,
              u"Entrada:"_s, u"02/11/2026"_s, u"Compra:"_s, u"01/11/2026"_s, u"Digitação:"_s, u"03/11/2026"_s,
              u"Frete:"_s, QString::fromLatin1(e.frete), u"Seguro:"_s, u"8,00"_s, u"ICMS:"_s, u"9,00"_s,
              u"ICMS substituído:"_s, u"11,00"_s, u"IPI:"_s, u"18,00"_s, u"Valor da compra:"_s, u"543,21"_s,
              u"Desconto:"_s, u"12,00"_s, u"Outras taxas:"_s, u"13,00"_s, u"Total líquido:"_s,
              QString::fromLatin1(e.liquido)})
            EXPECT_TRUE(bloco.contains(t)) << t.toStdString() << "\n" << bloco.toStdString();
        EXPECT_EQ(int(bloco.count(u"CAMISA PRECO"_s)), e.camisas);
        EXPECT_EQ(int(bloco.count(u"BERMUDA PRECO"_s)), e.bermudas);
        EXPECT_EQ(int(bloco.count(u"Entrega parcial"_s)), i == 0 ? 1 : 0);   // the observation
    }

    // a document's heading is printed on the page of its rows
    for (int p = 0; p < pdf.PageCount(); ++p) {
        const QString pagina = pdf.PageText(p);
        if (pagina.contains(u"BERMUDA PRECO"_s))
            EXPECT_TRUE(pagina.contains(u"NF 1/124"_s)) << pagina.toStdString();
        if (pagina.contains(u"NF 1/124"_s))
            EXPECT_TRUE(pagina.contains(u"BERMUDA PRECO"_s)) << pagina.toStdString();
    }

    // each row's four blocks
    for (const QString &t :
         {u"Descrição:"_s, u"Especificação:"_s, u"Item:"_s, u"Quantidade:"_s, u"Valor total:"_s,
          u"Custo de aquisição"_s, u"Valor unitário:"_s, u"ICMS da compra (-):"_s, u"PIS/COFINS"_s,
          u"Custo de venda"_s, u"Contr. Social:"_s, u"ICMS da venda:"_s, u"Comissão:"_s, u"Desp. operacional:"_s,
          u"Valores finais"_s, u"Custo final:"_s, u"Lucro projetado:"_s, u"Preço de venda calculado:"_s,
          u"Preço de venda atual:"_s, u"Diferença de preços de venda:"_s})
        EXPECT_EQ(vezes(t), 3) << t.toStdString();
    for (const QString &t : {u"MANGA CURTA"_s, u"SARJA"_s, u"VERDE"_s, u"125,0000"_s, u"22,5000"_s, u"4,2500"_s,
                             u"-7,5000"_s})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();
    // LUCATU 0 and 4.25: profit; -7.5: loss
    EXPECT_EQ(vezes(u"Lucro atual:"_s), 2);
    EXPECT_EQ(vezes(u"Prejuízo atual:"_s), 1);
    const QString lucro = texto.section(u"Documento:"_s, 1, 1);
    EXPECT_FALSE(lucro.contains(u"Prejuízo atual:"_s));
    EXPECT_TRUE(texto.section(u"Documento:"_s, 2, 2).contains(u"Prejuízo atual:"_s));
    EXPECT_GT(RedPixels(pdf), 20);
}

// Without a loss nothing on the page is red.
TEST_F(ImpressaoFormacao, OnlyALossIsPrintedInRed)
{
    suite->Exec(u"UPDATE tw_fpv SET lucatu = 0"_s);
    itens = fmcpr::AbreItens(suite->Db());
    PrintedPdf pdf(Visualiza(u"formacao_preco_sem_prejuizo"_s));
    ASSERT_TRUE(pdf.Valid());
    EXPECT_EQ(int(pdf.Text().count(u"Lucro atual:"_s)), 3);
    EXPECT_FALSE(pdf.Text().contains(u"Prejuízo atual:"_s));
    EXPECT_EQ(RedPixels(pdf), 0);
}

// Without a default printer: the warning, and no report is made.
TEST_F(ImpressaoFormacao, WithoutADefaultPrinterOnlyTheWarning)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    int janelas = 0;
    SetModalRunner([&](QDialog &) {
        ++janelas;
        return int(QDialog::Accepted);
    });
    ImprimeFormacaoPreco(nullptr, *itens);
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                          "Windows."_s});
    EXPECT_EQ(respostas.Shown().first().caption, u"Aviso"_s);
}

} // namespace
