// The box labels of a confirmed assembly ("Q"), printed from the report viewer into a folder of
// PDF files and read back: one label per volume numbered n/total, the document's Code 128
// decoded from the printed page, the customer and the delivery address; a note, a customer
// without an address and a restock order; and a label failure after the volumes are written.
#include "volume_fixture.h"

#include "foundation/ljucaminhos.h"
#include "platform/answerer.h"
#include "platform/exception.h"
#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "shell/ljfrelat.h"
#include "shipping/ljfvolum.h"
#include "shipping/ljrvolum.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Customers of the labels: MARIA with her delivery address 1, JOÃO's shop without any address.
const char *const kClientes = R"SQL(
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES
  ('001', '   301', 'MARIA', 'SOUZA'),
  ('001', '   302', 'LOJA DO JOÃO', 'LOJA DO JOÃO');
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, comple, bairro, nomcid, sigest,
                    codcep, codlog, codddd, numfon, contat) VALUES
  ('001', '   301', '001', 1, 'RUA DAS ACÁCIAS', '45', 'CASA 2', 'JARDIM EUROPA', 'CAMPINAS', 'SP',
   '13040', '120', '19', '32321234', 'PORTEIRO');
)SQL";

// The label numbers a printed text shows, in order.
QStringList Numeros(const QString &texto)
{
    static const QRegularExpression numero(u"\\b(\\d+/\\d+)\\b"_s);
    QStringList achados;
    for (auto it = numero.globalMatch(texto); it.hasNext();)
        achados << it.next().captured(1);
    return achados;
}

// The barcodes of each label of a page, read from the label's own part of the printed page
// (zbar reports equal codes of one picture once): a label is a band of 45 mm below the top
// margin.
std::vector<std::vector<DecodedBarcode>> BarrasPorEtiqueta(const PrintedPdf &pdf, int pagina, int etiquetas)
{
    constexpr int dpi = 300;
    const QImage folha = pdf.PageImage(pagina, dpi);
    const auto pontos = [](double mm) { return int(mm / 25.4 * dpi); };
    std::vector<std::vector<DecodedBarcode>> barras;
    for (int i = 0; i < etiquetas; ++i)
        barras.push_back(DecodeBarcodes(folha.copy(0, pontos(6.35 + 45 * i), folha.width(), pontos(45))));
    return barras;
}

}  // namespace

class EtiquetasCaixasTest : public VolumeTest {
protected:
    static void SetUpTestSuite()
    {
        VolumeTest::SetUpTestSuite();
        Executa(QString::fromUtf8(kClientes));
    }
    void SetUp() override
    {
        VolumeTest::SetUp();
        RegistraEtiquetasCaixas();
        SetModalRunner([this](QDialog &d) { return Modal(d); });
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        VolumeTest::TearDown();
    }

    // The viewer prints the labels it shows (the print dialog accepted).
    int Modal(QDialog &d)
    {
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            ++visualizacoes;
            if (falha)
                falha();
            if (!tela_salva) {
                v->resize(900, 700);
                SalvaTela(v, u"etiquetas_caixas_visualizacao"_s);
                tela_salva = true;
            }
            v->SpdBtnImprimir()->click();
            return int(QDialog::Accepted);
        }
        return qobject_cast<QPrintDialog *>(&d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }

    // The header of an order for a customer, delivered to the customer's address 1.
    static void Cabecalho(const QString &numero, const QString &codcli)
    {
        Executa(u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument)"
                " VALUES ('001', 'O', '%1', 'A', '001', '%2', '001', 1)"_s.arg(numero, codcli));
    }
    // Packs the entries, confirms with "Q" as supervisor ANA.
    void EmpacotaEConfirma(const QStringList &entradas)
    {
        ImprimeEtiquetasVolume = false;
        for (const QString &e : entradas)
            Entra(e);
        for (const QString &e : {u"U7001"_s, u"S4321"_s, u"Q"_s})
            Entra(e);
    }

    PrinterFolderFixture impressora;
    int visualizacoes = 0;
    bool tela_salva = true;   // the viewer's picture is taken once, in the first test
    std::function<void()> falha;
};

TEST_F(EtiquetasCaixasTest, AnOrderInThreeVolumesPrintsThreeLabelsNumberedWithItsBarcode)
{
    Pedido(u"O"_s, u"00000401"_s, {{"CAM100-PT-M", 2}, {"BON300", 1}, {"CAL200-AZ-M", 1}});
    Cabecalho(u"00000401"_s, u"   301"_s);
    tela_salva = false;
    EmpacotaEConfirma({u"P001O00000401"_s, u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"G"_s, u"BON300"_s, u"G"_s,
                       u"CAL200-AZ-M"_s});
    ASSERT_FALSE(tela->DocumentoAberto()) << Mensagem().toStdString();
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(Valor(u"SELECT count(DISTINCT seqvol) FROM tt_ivo WHERE numped = '00000401'"_s).toInt(), 3);

    ASSERT_EQ(visualizacoes, 1);
    ASSERT_EQ(impressora.Jobs().size(), 1);
    PrintedPdf pdf(KeepPrint(impressora.LastJob(), u"etiquetas_caixas"_s));
    ASSERT_TRUE(pdf.Valid());
    ASSERT_EQ(pdf.PageCount(), 1);
    const QString texto = pdf.Text();
    EXPECT_EQ(Numeros(texto), (QStringList{u"1/3"_s, u"2/3"_s, u"3/3"_s})) << texto.toStdString();
    for (const QString &esperado :
         {u"Pedido:"_s, u"Cliente:"_s, u"(001.301) MARIA SOUZA"_s, u"Endereço:"_s, u"RUA DAS ACÁCIAS"_s, u"Nº:"_s,
          u"Comp:"_s, u"CASA 2"_s, u"Bairro:"_s, u"JARDIM EUROPA"_s, u"CEP:"_s, u"13040-120"_s, u"Cidade:"_s,
          u"CAMPINAS"_s, u"UF:"_s, u"Fone:"_s, u"(19) 32321234"_s, u"Contato:"_s, u"PORTEIRO"_s, u"Volume:"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(texto.count(u"MARIA SOUZA"_s), 3);
    for (const std::vector<DecodedBarcode> &barras : BarrasPorEtiqueta(pdf, 0, 3)) {
        ASSERT_EQ(barras.size(), 1u);
        EXPECT_EQ(barras.front().type, u"CODE-128"_s);
        EXPECT_EQ(barras.front().text, u"P001 O/00000401"_s);
    }
    EXPECT_EQ(frmEtiquetasDeCaixas, nullptr);
}

TEST_F(EtiquetasCaixasTest, NotesCustomersWithoutAddressAndRestockOrders)
{
    // a note of customer 301, delivered to address 1
    Nota(410, 9410, {{"BON300", 1}, {"CAM100-PT-M", 1}});
    Executa(u"UPDATE tt_ven SET filcli = '001', codcli = '   301', filent = '001', endent = 1 "
            "WHERE sequen = '      9410'"_s);
    // an order of the shop that has no address
    Pedido(u"O"_s, u"00000411"_s, {{"BON300", 1}});
    Cabecalho(u"00000411"_s, u"   302"_s);
    Reposicao(412, {{"MEI500-UN", 1}});
    struct Caso {
        const char *quando;
        QStringList entradas;
        int etiquetas;           // label pages read back (0: no viewer, nothing printed)
        QString codigo;          // the barcode's text
        QStringList presentes, ausentes;
    };
    const Caso casos[] = {
        {"a note", {u"N0011 001000410"_s, u"BON300"_s, u"G"_s, u"CAM100-PT-M"_s}, 2, u"N001 1 /001-   410"_s,
         {u"Nota Fiscal"_s, u"(001.301) MARIA SOUZA"_s, u"1/2"_s, u"2/2"_s, u"RUA DAS ACÁCIAS"_s}, {}},
        {"no delivery address", {u"P001O00000411"_s, u"BON300"_s}, 1, u"P001 O/00000411"_s,
         {u"(001.302) LOJA DO JOÃO"_s, u"1/1"_s, u"Endereço:"_s, u"CEP:"_s},
         {u"LOJA DO JOÃOLOJA"_s, u"-"_s, u"()"_s}},
        {"a restock order", {u"R001412"_s, u"MEI500-UN"_s}, 0, QString(), {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quando);
        const int antes = int(impressora.Jobs().size());
        visualizacoes = 0;
        EmpacotaEConfirma(c.entradas);
        ASSERT_FALSE(tela->DocumentoAberto()) << Mensagem().toStdString();
        EXPECT_EQ(Titulo(), u"Produto"_s);
        EXPECT_EQ(visualizacoes, c.etiquetas ? 1 : 0);
        ASSERT_EQ(impressora.Jobs().size(), antes + (c.etiquetas ? 1 : 0));
        if (!c.etiquetas)
            continue;
        PrintedPdf pdf(impressora.LastJob());
        const QString texto = pdf.Text();
        for (const QString &p : c.presentes)
            EXPECT_TRUE(texto.contains(p)) << p.toStdString() << "\n" << texto.toStdString();
        for (const QString &a : c.ausentes)
            EXPECT_FALSE(texto.contains(a)) << a.toStdString() << "\n" << texto.toStdString();
        for (const std::vector<DecodedBarcode> &barras : BarrasPorEtiqueta(pdf, 0, c.etiquetas)) {
            ASSERT_EQ(barras.size(), 1u);
            EXPECT_EQ(barras.front().text, c.codigo);
        }
    }
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numipe = '     412' AND seqvol IS NOT NULL"_s).toInt(), 1);
}

TEST_F(EtiquetasCaixasTest, ALabelFailureAfterTheWriteLeavesTheVolumesAndTheScreenIdle)
{
    Pedido(u"O"_s, u"00000420"_s, {{"BON300", 1}});
    Cabecalho(u"00000420"_s, u"   301"_s);
    // the label query fails on the server: a column it reads is gone for the moment
    Executa(u"ALTER TABLE tt_end RENAME COLUMN contat TO contat_fora"_s);
    EmpacotaEConfirma({u"P001O00000420"_s, u"BON300"_s});
    Executa(u"ALTER TABLE tt_end RENAME COLUMN contat_fora TO contat"_s);
    EXPECT_FALSE(tela->DocumentoAberto());
    EXPECT_TRUE(Mensagem().startsWith(u"Volumes gravados; etiquetas não impressas: "_s)) << Mensagem().toStdString();
    EXPECT_TRUE(Mensagem().contains(u"contat"_s, Qt::CaseInsensitive)) << Mensagem().toStdString();
    EXPECT_TRUE(MensagemDeErro());
    EXPECT_EQ(visualizacoes, 0);
    EXPECT_TRUE(impressora.Jobs().isEmpty());
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numped = '00000420' AND seqvol IS NOT NULL"_s).toInt(), 1);

    // a failure while the labels are shown ends the same way
    Pedido(u"O"_s, u"00000421"_s, {{"BON300", 1}});
    Cabecalho(u"00000421"_s, u"   301"_s);
    falha = [] { throw Exception(u"Impressora sem papel"_s); };
    EmpacotaEConfirma({u"P001O00000421"_s, u"BON300"_s});
    EXPECT_FALSE(tela->DocumentoAberto());
    EXPECT_EQ(Mensagem(), u"Volumes gravados; etiquetas não impressas: Impressora sem papel"_s);
    EXPECT_TRUE(MensagemDeErro());
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numped = '00000421' AND seqvol IS NOT NULL"_s).toInt(), 1);
    EXPECT_EQ(frmEtiquetasDeCaixas, nullptr);
    // the next document opens and confirms as usual
    Pedido(u"O"_s, u"00000422"_s, {{"BON300", 1}});
    Cabecalho(u"00000422"_s, u"   301"_s);
    falha = nullptr;
    EmpacotaEConfirma({u"P001O00000422"_s, u"BON300"_s});
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(impressora.Jobs().size(), 1);
}

TEST_F(EtiquetasCaixasTest, TheLayoutEditedInTheViewerIsTheOneTheNextLabelsPrint)
{
    // The report folder as the store keeps it (F:\LOJARA\RB\), on this machine a folder of the
    // test; the box labels' layout is its "Etiquetas\CAIXAS.lay", not there yet.
    QTemporaryDir relatorios;
    SetPathMappings({{u"F:\\LOJARA\\RB"_s, relatorios.path()}});
    Executa(u"UPDATE tt_cfg SET rbpath = 'F:\\LOJARA\\RB\\'"_s);
    const QString layout = relatorios.filePath(u"Etiquetas/CAIXAS.lay"_s);
    ASSERT_EQ(QFileInfo(ArquivoLayoutCaixas()).absoluteFilePath(), QFileInfo(layout).absoluteFilePath());

    // The packer edits the first labels' layout: the caption "Volume:" goes, and the layout is
    // saved from the designer.
    QString arquivoDoDesigner;
    SetModalRunner([&](QDialog &d) {
        if (auto *ds = qobject_cast<report::Designer *>(&d)) {
            arquivoDoDesigner = ds->TemplateFile();
            ds->SelectElement(ds->CurrentReport()->FindElement(u"lbVolume"_s));
            QTest::keyClick(ds->Canvas(), Qt::Key_Delete);
            EXPECT_TRUE(ds->Save());
            return int(QDialog::Accepted);
        }
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            ++visualizacoes;
            v->SpdBtnEditar()->click();
            v->SpdBtnImprimir()->click();
            return int(QDialog::Accepted);
        }
        return qobject_cast<QPrintDialog *>(&d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    Pedido(u"O"_s, u"00000430"_s, {{"BON300", 1}});
    Cabecalho(u"00000430"_s, u"   301"_s);
    respostas.Clear();
    EmpacotaEConfirma({u"P001O00000430"_s, u"BON300"_s});
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(QFileInfo(arquivoDoDesigner).absoluteFilePath(), QFileInfo(layout).absoluteFilePath());
    ASSERT_TRUE(QFileInfo::exists(layout));
    ASSERT_EQ(impressora.Jobs().size(), 1);
    EXPECT_FALSE(PrintedPdf(impressora.LastJob()).Text().contains(u"Volume:"_s));

    // The next document's labels come out in the edited layout.
    SetModalRunner([this](QDialog &d) { return Modal(d); });
    Pedido(u"O"_s, u"00000431"_s, {{"BON300", 1}});
    Cabecalho(u"00000431"_s, u"   301"_s);
    EmpacotaEConfirma({u"P001O00000431"_s, u"BON300"_s});
    ASSERT_EQ(impressora.Jobs().size(), 2);
    const QString texto = PrintedPdf(KeepPrint(impressora.LastJob(), u"etiquetas_caixas_editadas"_s)).Text();
    EXPECT_TRUE(texto.contains(u"MARIA SOUZA"_s)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"1/1"_s)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"Volume:"_s)) << texto.toStdString();
    SetPathMappings({});
    Executa(u"UPDATE tt_cfg SET rbpath = NULL"_s);
}
