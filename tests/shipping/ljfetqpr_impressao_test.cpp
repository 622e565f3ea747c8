// The product labels printed as a user prints them, offscreen on the demo store: the label list
// previewed in the report viewer and sent to the session's printer (a folder of PDF files), each
// reference as many times as its count; the refusals that print nothing; the unit price and a
// grade item's characteristic through a layout file of the report folder; the labels of one
// product printed for another screen without any window.
#include "foundation/ljucaminhos.h"
#include "foundation/ljuversao.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfetqpr.h"
#include "shipping/ljfretiq.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The references a printed text names, in the order they are printed.
QStringList Referencias(const QString &texto)
{
    static const QRegularExpression referencia(u"\\b(CAM100-PT-M|BON300|CAL200-AZ-M|MEI500-UN|MEI500-CX12)\\b"_s);
    QStringList achadas;
    for (auto it = referencia.globalMatch(texto); it.hasNext();)
        achadas << it.next().captured(1);
    return achadas;
}

// A layout file of the report folder: the reference, the unit price and the colour of the box.
const char *const kLayoutUnitario = R"(object Report rpEtiquetasProd
  Pipeline = "plEtiquetasProd"
  Paper = A4
  Margins = 10 10 10 10
  object Detail
    Height = 12
    object DBText dbReferencia
      Bounds = 0 0 40 5
      Field = "REFPRO"
    end
    object Label lbUnitario
      Bounds = 42 0 20 5
      Text = "Unitário:"
    end
    object DBText dbUnitario
      Bounds = 62 0 25 5
      Field = "vlrunt"
      DisplayFormat = "#,0.####"
    end
    object DBText dbEmbalagem
      Bounds = 90 0 60 5
      Pipeline = "pl_CaracterizacaoGra"
      Field = "COR DA EMBALAGEM"
    end
  end
end
)";

// A table held in memory with text columns and the rows given.
void Tabela(Query &q, const QStringList &colunas, const QList<QStringList> &linhas)
{
    for (const QString &c : colunas)
        q.AddFieldDef(c, FieldType::String, 20);
    q.CreateDataSet();
    for (const QStringList &linha : linhas) {
        q.Append();
        for (int i = 0; i < colunas.size(); ++i)
            q.Fields(i).SetValue(linha.at(i));
        q.Post();
    }
}

}  // namespace

// The characteristics the report reads are those of the label row: each detail pipeline shows
// only the rows its links tie to the row (the address's by "filcli_1" to "filend").
TEST(EtiquetasCaracteristicas, ADetailPipelineShowsTheRowsOfTheLabelRowOnly)
{
    Query etiquetas, vazia, enderecos;
    Tabela(etiquetas, {u"FILCLI"_s, u"CODCLI"_s, u"FILCLI_1"_s, u"NUMEND"_s},
           {{u"001"_s, u"   301"_s, u"002"_s, u"1"_s}, {u"001"_s, u"   303"_s, u"001"_s, u"1"_s}});
    Tabela(vazia, {u"FILMAT"_s}, {});
    Tabela(enderecos, {u"FILCLI"_s, u"CODCLI"_s, u"FILEND"_s, u"NUMEND"_s, u"PORTÃO"_s},
           {{u"001"_s, u"   301"_s, u"001"_s, u"1"_s, u"AZUL"_s},
            {u"001"_s, u"   301"_s, u"002"_s, u"1"_s, u"VERDE"_s},
            {u"001"_s, u"   302"_s, u"002"_s, u"1"_s, u"ROSA"_s}});
    TfrmEtiquetasProdutos form(&etiquetas, &vazia, &vazia, &vazia, &enderecos);
    report::Pipeline &p = form.pl_CaracterizacaoEnd;

    etiquetas.First();
    p.First();
    ASSERT_FALSE(p.Eof());
    EXPECT_EQ(p.Value(u"PORTÃO"_s).toString(), u"VERDE"_s);
    EXPECT_EQ(p.RecordCount(), 1);
    p.Next();
    EXPECT_TRUE(p.Eof());
    // a label row no address row belongs to: nothing to print
    etiquetas.Next();
    p.First();
    EXPECT_TRUE(p.Eof());
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_FALSE(p.Value(u"PORTÃO"_s).isValid());
    EXPECT_EQ(p.DisplayText(u"PORTÃO"_s, QString()), QString());
    // a search without the partner's columns links no characteristic of the partner
    Query semParceiro;
    Tabela(semParceiro, {u"FILMAT"_s}, {{u"001"_s}});
    TfrmEtiquetasProdutos semColunas(&semParceiro, &vazia, &vazia, &vazia, &enderecos);
    semColunas.pl_CaracterizacaoEnd.First();
    EXPECT_TRUE(semColunas.pl_CaracterizacaoEnd.Eof());
}

class EtiquetasImpressaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"etiquetas_impressao"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        suite->Exec(LeArquivoProjeto(u"db/demo/105_etiquetas.sql"_s));
        // The box of twelve socks: four units to the package here, 10,00 in the retail table,
        // and the colour of its package as a characteristic of the grade item.
        suite->Exec(uR"(UPDATE tt_sub SET fatcon = 4 WHERE codite = 32;
UPDATE tt_pre SET precov = 10.00 WHERE filpre = '001' AND codpre = 1 AND codmat = '    5' AND codtam = 32;
INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES (41, 'COR DA EMBALAGEM', 'G', 1);
INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt, descrt)
VALUES ('001', '    5', 100, 32, 41, 'AZUL TURQUESA');
INSERT INTO td_eti (codtab, deseti, etiati, rbfile) VALUES
  (5, 'UNITÁRIO', 'T', 'Etiquetas\UNITARIO.lay'),
  (6, 'SEM ARQUIVO', 'T', 'Etiquetas\NAOEXISTE.lay'),
  (7, 'QUEBRADO', 'T', 'Etiquetas\QUEBRADO.lay');)"_s);
    }
    static void TearDownTestSuite()
    {
        delete dmEtiquetasProd;
        dmEtiquetasProd = nullptr;
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        FilialTrabalho = u"001"_s;
        LocalizadoresPrograma() = Localizadores{};
        SetPathMappings({{u"F:\\LOJARA\\RB"_s, relatorios.path()}});
        QDir(relatorios.path()).mkpath(u"Etiquetas"_s);
        QFile arquivo(relatorios.filePath(u"Etiquetas/UNITARIO.lay"_s));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(kLayoutUnitario);
        arquivo.close();
        PastaRelatorios(u"F:\\LOJARA\\RB\\"_s);
        tela = new TfrmEtiquetasProd;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1280, 760);
        tela->show();
        SetModalRunner([this](QDialog &d) { return Modal(d); });
        respostas.Clear();
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete tela;
        SetPathMappings({});
        LocalizadoresPrograma() = Localizadores{};
    }

    static void PastaRelatorios(const QString &rbpath)
    {
        suite->Exec(u"UPDATE tt_cfg SET rbpath = %1"_s.arg(rbpath.isNull() ? u"NULL"_s : QuotedStr(rbpath)));
    }

    // The viewer prints what it shows (the print dialog accepted); other dialogs are refused.
    int Modal(QDialog &d)
    {
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            ++visualizacoes;
            modelo = v->ArquivoModelo();
            if (salvaVisualizador) {
                v->resize(900, 700);
                SalvaTela(v, u"etiquetas_produtos_visualizacao"_s);
                salvaVisualizador = false;
            }
            v->SpdBtnImprimir()->click();
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QPrintDialog *>(&d))
            return int(QDialog::Accepted);
        return int(QDialog::Rejected);
    }

    Query *Lista() const { return dmEtiquetasProd->DinProduto; }

    // A list of no source with the references typed in the grid and their quantities.
    void ListaDigitada(const QList<QPair<QString, QVariant>> &linhas)
    {
        tela->SetSelecao(kSelecaoNenhuma);
        tela->btPesquisaClick();
        ASSERT_TRUE(tela->EmResultado()) << respostas.Texts().join(u" | "_s).toStdString();
        auto *grade = tela->findChild<DBGrid *>(u"grdProduto"_s);
        const int colRef = grade->ColumnIndex(u"REFPRO"_s);
        for (const auto &[referencia, quantidade] : linhas) {
            Lista()->Append();
            Lista()->Post();
            grade->model()->setData(grade->model()->index(grade->CurrentLine(), colRef), referencia, Qt::EditRole);
            Lista()->Edit();
            Lista()->FieldByName(u"QTDETI"_s).SetValue(quantidade);
            Lista()->Post();
        }
        ASSERT_EQ(Lista()->RecordCount(), linhas.size());
    }

    void Formato(const QString &codigo)
    {
        auto *c = tela->findChild<QComboBox *>(u"cbFormato"_s);
        c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo));
        ASSERT_TRUE(codigo.isEmpty() || c->currentIndex() >= 0) << codigo.toStdString();
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    PrinterFolderFixture impressora;
    QTemporaryDir relatorios;   // stands for F:\LOJARA\RB
    TfrmEtiquetasProd *tela = nullptr;
    int visualizacoes = 0;
    QString modelo;
    bool salvaVisualizador = false;
};
DatabaseSuite *EtiquetasImpressaoTest::suite = nullptr;

TEST_F(EtiquetasImpressaoTest, TheListPrintsEachReferenceAsManyTimesAsItsCountInListOrder)
{
    // 3 labels; none for 0; 2,5 and 1,5 both make 2 (halves go to the even number)
    ListaDigitada({{u"CAM100-PT-M"_s, 3}, {u"BON300"_s, 0}, {u"CAL200-AZ-M"_s, u"2.5"_s}, {u"MEI500-UN"_s, u"1.5"_s}});
    Lista()->SetRecNo(2);
    Formato(u"0"_s);
    salvaVisualizador = true;
    tela->btImprimeClick();

    ASSERT_EQ(visualizacoes, 1);
    EXPECT_EQ(modelo, QString());   // the built-in layout
    ASSERT_EQ(impressora.Jobs().size(), 1);
    PrintedPdf pdf(KeepPrint(impressora.LastJob(), u"etiquetas_produtos_padrao"_s));
    ASSERT_TRUE(pdf.Valid());
    const QString texto = pdf.Text();
    EXPECT_EQ(Referencias(texto), (QStringList{u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"CAM100-PT-M"_s,
                                               u"CAL200-AZ-M"_s, u"CAL200-AZ-M"_s, u"MEI500-UN"_s, u"MEI500-UN"_s}));
    // the built-in label: its captions, the product's names and the sale price in its two formats
    for (const QString &esperado :
         {u"Referência:"_s, u"Ref. Básica:"_s, u"Localização:"_s, u"Peso Bruto:"_s, u"Uni. med.:"_s, u"Peso Líq.:"_s,
          u"Preço de venda:"_s, u"Preço unit.:"_s, u"CAMISETA BASICA"_s, u"CAMISETA BÁSICA"_s, u"CAM100"_s,
          u"A1-PT"_s, u"R$ 49,90"_s, u"R$ 159,90"_s, u"MASCULINO"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();

    // the labels went with the print; the list is as it was, on the row it was on
    EXPECT_FALSE(dmEtiquetasProd->qrImpressao->Active());
    EXPECT_FALSE(dmEtiquetasProd->qr_CaracterizacaoGra->Active());
    EXPECT_EQ(Lista()->RecordCount(), 4);
    EXPECT_EQ(Lista()->RecNo(), 2);
    EXPECT_TRUE(tela->findChild<QWidget *>(u"pnlGrid"_s)->isEnabled());
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_EQ(frmEtiquetasProdutos, nullptr);

    // a second print builds the labels again from the list as it is now
    Lista()->First();
    Lista()->Edit();
    Lista()->FieldByName(u"QTDETI"_s).SetValue(1);
    Lista()->Post();
    tela->btImprimeClick();
    ASSERT_EQ(impressora.Jobs().size(), 2);
    EXPECT_EQ(Referencias(PrintedPdf(impressora.LastJob()).Text()),
              (QStringList{u"CAM100-PT-M"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-M"_s, u"MEI500-UN"_s, u"MEI500-UN"_s}));
}

TEST_F(EtiquetasImpressaoTest, APrintThatCannotBeMadeSaysWhyAndPrintsNothing)
{
    struct Caso {
        const char *quando;
        QList<QPair<QString, QVariant>> linhas;   // empty: a search without rows
        QString formato;
        QString texto, titulo;
    };
    const Caso casos[] = {
        {"no layout chosen", {{u"BON300"_s, 2}}, QString(), u"Informe o formato da etiqueta"_s, TituloSistema},
        {"an empty list", {}, u"0"_s, u"Informe ao menos um produto!"_s, u"Aviso"_s},
        {"a row without quantity", {{u"BON300"_s, 2}, {u"CAM100-PT-M"_s, QVariant()}}, u"0"_s,
         u"Informe a quantidade para cada produto!"_s, u"Aviso"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quando);
        tela->btCancelaClick();
        ListaDigitada(c.linhas);
        Formato(c.formato);
        respostas.Clear();
        tela->btImprimeClick();
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().first().text, c.texto);
        EXPECT_EQ(respostas.Shown().first().caption, c.titulo);
        EXPECT_EQ(visualizacoes, 0);
        EXPECT_TRUE(impressora.Jobs().isEmpty());
        EXPECT_FALSE(dmEtiquetasProd->qrImpressao->Active());
        EXPECT_EQ(Lista()->RecordCount(), c.linhas.size());
    }
    // the row to correct is the one shown
    EXPECT_EQ(Lista()->FieldByName(u"REFPRO"_s).AsString().trimmed(), u"CAM100-PT-M"_s);
}

TEST_F(EtiquetasImpressaoTest, TheBuiltInLabelReadsReaisAndTheUnitPriceOfThePackage)
{
    // The box of socks: 4 units to the package at 10,00. The sale price is the package's, the
    // unit price the package's over its units; both in reais.
    ListaDigitada({{u"MEI500-CX12"_s, 1}});
    Formato(u"0"_s);
    tela->btImprimeClick();
    ASSERT_EQ(impressora.Jobs().size(), 1);
    const QString texto = PrintedPdf(KeepPrint(impressora.LastJob(), u"etiquetas_produtos_reais"_s)).Text();
    const auto depois = [&](const QString &rotulo) {
        const qsizetype i = texto.indexOf(rotulo);
        return i < 0 ? QString() : texto.mid(i + rotulo.size()).simplified().section(u' ', 0, 1);
    };
    EXPECT_EQ(depois(u"Preço de venda:"_s), u"R$ 10,00"_s) << texto.toStdString();
    EXPECT_EQ(depois(u"Preço unit.:"_s), u"R$ 2,50"_s) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u" $"_s)) << texto.toStdString();

    // Editing the layout from the preview is refused naming the permission's number and name.
    SetModalRunner([this](QDialog &d) {
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            v->SpdBtnEditar()->click();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    tela->btImprimeClick();
    ASSERT_EQ(respostas.Shown().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(respostas.Shown().at(0).text,
              u"Usuário sem permissão para editar relatório.\nPermissão: 235 - Etiquetas de Produtos."_s);
}

TEST_F(EtiquetasImpressaoTest, ALayoutFileOfTheReportFolderPrintsTheUnitPriceAndACharacteristic)
{
    ListaDigitada({{u"MEI500-CX12"_s, 2}, {u"MEI500-UN"_s, 1}});
    ASSERT_TRUE(Lista()->Locate(u"REFPRO"_s, u"MEI500-CX12"_s));
    EXPECT_DOUBLE_EQ(Lista()->FieldByName(u"FATCON"_s).AsFloat(), 4);
    EXPECT_DOUBLE_EQ(Lista()->FieldByName(u"PRECOV"_s).AsFloat(), 10);
    Formato(u"5"_s);
    // the report folder as stored, with or without its closing separator, and a local one
    for (const QString &pasta : {u"F:\\LOJARA\\RB\\"_s, u"F:\\LOJARA\\RB"_s, relatorios.path()}) {
        SCOPED_TRACE(pasta.toStdString());
        PastaRelatorios(pasta);
        const int antes = int(impressora.Jobs().size());
        tela->btImprimeClick();
        ASSERT_EQ(impressora.Jobs().size(), antes + 1);
        EXPECT_EQ(QFileInfo(modelo).canonicalFilePath(),
                  QFileInfo(relatorios.filePath(u"Etiquetas/UNITARIO.lay"_s)).canonicalFilePath());
        const QString texto = PrintedPdf(impressora.LastJob()).Text();
        // 10,00 / 4 on each label of the box; the single sock's package is one unit
        EXPECT_EQ(texto.count(u"Unitário:"_s), 3);
        EXPECT_EQ(texto.count(u"2,5"_s), 2) << texto.toStdString();
        EXPECT_EQ(texto.count(u"9,9"_s), 1) << texto.toStdString();
        EXPECT_EQ(texto.count(u"AZUL TURQUESA"_s), 2) << texto.toStdString();
        if (pasta == relatorios.path())
            KeepPrint(impressora.LastJob(), u"etiquetas_produtos_layout"_s);
    }
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(EtiquetasImpressaoTest, ALayoutFileMissingOrUnreadableIsAClearErrorAndTheListStays)
{
    QFile quebrado(relatorios.filePath(u"Etiquetas/QUEBRADO.lay"_s));
    ASSERT_TRUE(quebrado.open(QIODevice::WriteOnly));
    quebrado.write("object Report rpEtiquetasProd\n  Cor = \"AZUL\"\nend\n");
    quebrado.close();
    ListaDigitada({{u"BON300"_s, 2}});
    struct Caso {
        QString formato;
        QString inicio, fim;   // of the error's text
    };
    const Caso casos[] = {
        {u"6"_s, u"Arquivo de layout da etiqueta não encontrado: "_s, u"Etiquetas/NAOEXISTE.lay"_s},
        // read while the labels are made: they go with the error
        {u"7"_s, u"QUEBRADO.lay"_s, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.formato.toStdString());
        Formato(c.formato);
        try {
            tela->btImprimeClick();
            ADD_FAILURE() << "printed without a layout it can read";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(c.inicio)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(c.fim)) << e.Message().toStdString();
        }
        EXPECT_EQ(visualizacoes, 0);
        EXPECT_TRUE(impressora.Jobs().isEmpty());
        EXPECT_FALSE(dmEtiquetasProd->qrImpressao->Active());
        EXPECT_EQ(frmEtiquetasProdutos, nullptr);
        EXPECT_TRUE(tela->EmResultado());
        EXPECT_EQ(Lista()->RecordCount(), 1);
        EXPECT_TRUE(tela->findChild<QWidget *>(u"pnlGrid"_s)->isEnabled());
    }
}

TEST_F(EtiquetasImpressaoTest, OneProductsLabelsPrintWithoutAnyWindowAndLeaveTheOpenListAlone)
{
    ListaDigitada({{u"BON300"_s, 2}});
    ImprimeEtiquetasDoProduto(u"CAM100-PT-M"_s, u"0"_s, 3);
    EXPECT_EQ(visualizacoes, 0);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == tela || !w->isVisible()) << w->objectName().toStdString();
    ASSERT_EQ(impressora.Jobs().size(), 1);
    const QString texto = PrintedPdf(KeepPrint(impressora.LastJob(), u"etiquetas_produto_separacao"_s)).Text();
    EXPECT_EQ(Referencias(texto), (QStringList{u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"CAM100-PT-M"_s}));
    EXPECT_TRUE(texto.contains(u"R$ 49,90"_s));
    // the label screen open meanwhile keeps its list
    EXPECT_EQ(Lista()->RecordCount(), 1);
    EXPECT_EQ(Lista()->FieldByName(u"REFPRO"_s).AsString().trimmed(), u"BON300"_s);

    // a reference that resolves to nothing asks the grade lookup, whose choice is printed
    QStringList pedidas;
    LocalizadoresPrograma().LocalizaGrade = [&](QString &referencia, bool) {
        pedidas << referencia.trimmed();
        referencia = u"BON300"_s;
        return true;
    };
    ImprimeEtiquetasDoProduto(u"BONE"_s, u"0"_s, 2);
    EXPECT_EQ(pedidas, QStringList{u"BONE"_s});
    ASSERT_EQ(impressora.Jobs().size(), 2);
    const QString bone = PrintedPdf(impressora.LastJob()).Text();
    EXPECT_EQ(bone.count(u"Referência:"_s), 2);
    EXPECT_EQ(bone.count(u"BONÉ"_s), 2);   // its name (its reference is its basic reference too)

    // a layout code that cannot print: nothing printed, the reason raised
    for (const auto &[codigo, motivo] : {std::pair{u"77"_s, u"Formato de etiqueta 77 não cadastrado."_s},
                                         std::pair{QString(), u"Formato de etiqueta não informado."_s},
                                         std::pair{u"X"_s, u"Formato de etiqueta X não cadastrado."_s}}) {
        try {
            ImprimeEtiquetasDoProduto(u"CAM100-PT-M"_s, codigo, 1);
            ADD_FAILURE() << "printed with layout " << codigo.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), motivo);
        }
    }
    EXPECT_EQ(impressora.Jobs().size(), 2);
    EXPECT_TRUE(respostas.Shown().isEmpty());
}
