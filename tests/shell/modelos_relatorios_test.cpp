// The layout files shipped in reports/ (installed by the run command into the demo's report
// folder, one folder per family as the program looks for them): each loads into the report
// form of its family, prints rows, and the print reads back with its texts and its barcodes.
#include "support/paths.h"
#include "documents/ljdconnot.h"
#include "documents/ljrconnot.h"
#include "documents/ljrhiorc.h"
#include "logistics/ljdimpcar.h"
#include "logistics/ljrimpcar.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ljfrelat.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfretiq.h"
#include "shipping/ljrctmon.h"
#include "shipping/ljrroman.h"
#include "shipping/ljrsepme.h"
#include "shipping/ljrvolum.h"
#include "support/print.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Points at the source tree, so the test reads the shipped layouts themselves and not an installed
// copy.
QString Modelo(const QString &relativo) { return testpaths::SourceDir() + QStringLiteral("/reports/") + relativo; }

// Every field a layout names (elements, group breaks, sub-report links), in upper case.
QStringList CamposDoModelo(const QString &texto)
{
    // Works on the layout's text with two patterns instead of asking the loaded report, so the
    // names are known independently of how the loader treats them. The multiline option lets ^
    // match at the start of each line, not just at the start of the file.
    QStringList campos;
    static const QRegularExpression campo(uR"re(^\s*(?:Field|BreakField)\s*=\s*"([^"]+)")re"_s,
                                          QRegularExpression::MultilineOption);
    for (auto it = campo.globalMatch(texto); it.hasNext();)
        campos << it.next().captured(1).toUpper();
    // A link entry holds pairs, so "NUMDOC=NUMDOC;CODFIL=FILDOC" gives NUMDOC, NUMDOC, CODFIL and
    // FILDOC. Both sides are kept because master and detail pipelines receive the same field list.
    static const QRegularExpression ligacoes(uR"re(^\s*Links\s*=\s*"([^"]+)")re"_s, QRegularExpression::MultilineOption);
    for (auto it = ligacoes.globalMatch(texto); it.hasNext();)
        for (const QString &par : it.next().captured(1).split(u';', Qt::SkipEmptyParts))
            for (const QString &lado : par.split(u'='))
                campos << lado.trimmed().toUpper();
    // A field shown in several elements, or named on both sides of a link, must be defined just
    // once in the in-memory table.
    campos.removeDuplicates();
    return campos;
}

// One family of layouts: the shipped file, the report it loads into, the report form, the
// values its rows hold (any other field holds its own name), the texts and barcodes its print
// shows.
struct Familia {
    // Path relative to reports/, with the family's folder; its base name also names the PDF.
    const char *arquivo;
    // Name under which the form is asked for the report; two families share rp_conf and differ
    // only in layout and data.
    const char *relatorio;
    // Returns a new form that the caller owns. It is a function so that each form is built only
    // when its family's turn comes.
    std::function<TFormRelatorio *()> cria;
    // Keys must be upper case, as CamposDoModelo returns the names that way and the map lookup is
    // case-sensitive. A key the layout doesn't name is simply not used.
    QVariantMap valores;
    // Rows put in each pipeline's table, not the number of pages or labels expected.
    int linhas = 1;
    // Compared after runs of white space are collapsed, so write them with single blanks.
    QStringList textos;
    // An empty list means that no barcode is checked for the family.
    QStringList barras;
};

} // namespace

// Holds what must outlive a report run: the suite database shared by the tests, the data modules
// the forms refer to, the in-memory tables behind the pipelines and the folder for the PDFs.
class ModelosRelatorios : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"modelos"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    // The rows of every pipeline of the form: in memory, with every field the layout names.
    void Preenche(TFormRelatorio &form, const QStringList &campos, const Familia &f)
    {
        // Each query pipeline gets its own table with the full field list, since the layout's text
        // doesn't tell here which pipeline a field belongs to. Pipelines of another kind are left
        // as they are.
        for (const QString &nome : form.bindings.PipelineNames()) {
            auto *pipeline = dynamic_cast<report::QueryPipeline *>(form.bindings.FindPipeline(nome));
            if (!pipeline)
                continue;
            auto q = std::make_unique<Query>();
            // Everything is a string of up to 200 characters, numbers too, so a price is given as
            // "49.9" and the print has to turn it into "R$ 49,90".
            for (const QString &campo : campos)
                q->AddFieldDef(campo, FieldType::String, 200);
            q->CreateDataSet();
            for (int linha = 0; linha < f.linhas; ++linha) {
                q->Append();
                // A field without a given value holds its own name: if NOMCLI isn't in valores,
                // the row holds "NOMCLI". No field is left empty, and an unexpected name in the
                // print tells where it came from.
                for (const QString &campo : campos)
                    q->FieldByName(campo).SetValue(f.valores.value(campo, campo));
                q->Post();
            }
            // Appending leaves the cursor on the last row, so it goes back before the pipeline
            // gets the table.
            q->First();
            // The pipeline gets a bare pointer; tabelas takes the ownership and must keep the
            // table until the report has run.
            pipeline->SetDataSet(q.get());
            tabelas.push_back(std::move(q));
        }
    }

    static DatabaseSuite *suite;
    // Emptied at the start of each family, when the previous form is already gone.
    std::vector<std::unique_ptr<Query>> tabelas;
    std::vector<std::unique_ptr<QObject>> modulos;
    QTemporaryDir saida;
};
DatabaseSuite *ModelosRelatorios::suite = nullptr;

TEST_F(ModelosRelatorios, CadaFamiliaImprimeSeuModeloComTextosECodigosDeBarras)
{
    auto *romaneio = new TdmRomaneio(suite->Geral());
    auto *impcar = new TdmIMPCAR();
    auto *nota = new TDmConsultaNota(suite->Geral(), nullptr);
    // modulos owns the data modules from here on. The raw pointers stay valid for the lambdas
    // below, and each form, local to its loop pass, dies before the module it refers to.
    modulos.emplace_back(romaneio);
    modulos.emplace_back(impcar);
    modulos.emplace_back(nota);
    // Stands in for the queries the form constructors ask for. It is declared before the forms, so
    // it outlives them, and Preenche later points their query pipelines at filled tables.
    Query vazia;
    // Each entry ties sample values to what the print must show. In SEPARACAO1, PRECOV "10" must
    // come out as "R$ 10,00" and VLRUNT "2.5" as "Preço unit.: R$ 2,50", which checks the
    // formatting as well as the field. The lambdas capture by reference, so the list is usable
    // only while these locals live.
    const QList<Familia> familias = {
        {"Etiquetas/GONDOLA3.lay", "rpEtiquetasProd",
         [&] { return new TfrmEtiquetasProdutos(&vazia, &vazia, &vazia, &vazia, &vazia); },
         {{u"REFPRO"_s, u"CAM100-PT-M"_s}, {u"DESMAT"_s, u"CAMISETA BÁSICA"_s}, {u"ESPMAT"_s, u"ALGODÃO"_s},
          {u"PRECOV"_s, u"49.9"_s}, {u"VLRUNT"_s, u"49.9"_s}, {u"CODEAN"_s, u"7891234567895"_s}},
         4,
         {u"CAMISETA BÁSICA"_s, u"R$ 49,90"_s, u"CAM100-PT-M"_s},
         {u"CAM100-PT-M"_s}},
        {"Etiquetas/SEPARACAO1.lay", "rpEtiquetasProd",
         [&] { return new TfrmEtiquetasProdutos(&vazia, &vazia, &vazia, &vazia, &vazia); },
         {{u"REFPRO"_s, u"MEI500-CX12"_s}, {u"DESMAT"_s, u"MEIA ESPORTIVA"_s}, {u"ESPMAT"_s, u"CANO CURTO"_s},
          {u"PRECOV"_s, u"10"_s}, {u"VLRUNT"_s, u"2.5"_s}},
         2,
         {u"MEIA ESPORTIVA"_s, u"R$ 10,00"_s, u"Preço unit.: R$ 2,50"_s},
         {u"MEI500-CX12"_s}},
        {"Etiquetas/CAIXAS.lay", "rpEtiquetas", [&] { return new TfrmEtiquetasDeCaixas(&vazia); },
         {{u"MODELO"_s, u"Pedido"_s}, {u"SEQUEN"_s, u"P001 O/00000124"_s}, {u"NOME"_s, u"(001.208) FERNANDA LIMA"_s},
          {u"VOLUME"_s, u"1/2"_s}},
         1,
         {u"(001.208) FERNANDA LIMA"_s, u"Volume:"_s, u"1/2"_s},
         {u"P001 O/00000124"_s}},
        {"SEPARACAO/SEPARACAO.RTM", "rpSeparacao", [&] { return new TfrmReportSeparacao(&vazia); },
         {{u"REFPRO"_s, u"CAM100-PT-M"_s}, {u"DESMAT"_s, u"CAMISETA BÁSICA"_s}},
         2,
         {u"Referência"_s, u"Descrição"_s, u"Quantidade"_s, u"Em Falta"_s, u"CAMISETA BÁSICA"_s, u"CAM100-PT-M"_s},
         {}},
        {"Romaneios/ROMANEIO.RTM", "rpRomaneio", [&] { return new TfrmReportRomaneio(*romaneio); },
         {{u"NOMCLI"_s, u"TRANSPORTES RÁPIDO"_s}, {u"PLACAS"_s, u"RPD4521"_s}},
         2,
         {u"Nº DO ROMANEIO:"_s, u"Motorista:"_s, u"Transportadora:"_s, u"TRANSPORTES RÁPIDO"_s, u"RPD4521"_s,
          u"NF Nº:"_s},
         {}},
        {"MOVDAV/DAV.RTM", "rpGraficoDAV", [&] { return new TfrmImpMovDav(); },
         {{u"NOMCLI"_s, u"JOSÉ DA SILVA"_s}, {u"REFPRO"_s, u"CAL200-AZ-M"_s}, {u"NOMPRO"_s, u"CALÇA JEANS"_s}},
         1,
         {u"DOCUMENTO AUXILIAR DE VENDA"_s, u"NÃO É DOCUMENTO FISCAL"_s, u"JOSÉ DA SILVA"_s, u"CAL200-AZ-M"_s,
          u"CALÇA JEANS"_s},
         {}},
        {"Montagem/MONTAGEM.RTM", "rpCTMontagem", [&] { return new TfrmReportCTMontagem(&vazia); },
         {{u"REFPRO"_s, u"RAC1000"_s}, {u"NOMRES"_s, u"MONTADOR"_s}, {u"SITUACAO"_s, u"Aberta"_s}},
         2,
         {u"Referência: RAC1000"_s, u"Responsável: MONTADOR"_s, u"Aberta"_s},
         {}},
        {"CONCAR/CONFERENCIA.RTM", "rp_conf", [&] { return new TfrmRIMPCAR(*impcar); },
         {{u"NOMCLI"_s, u"RICARDO ALVES"_s}, {u"PLACAS"_s, u"RPD4521"_s}, {u"NOMPRO"_s, u"CALÇA JEANS"_s}},
         2,
         {u"Conferência de Carga"_s, u"Placa: RPD4521"_s, u"RICARDO ALVES"_s, u"CALÇA JEANS"_s},
         {}},
        {"FECCAR/FECHAMENTO.RTM", "rp_conf", [&] { return new TfrmRIMPCAR(*impcar); },
         {{u"NOMCLI"_s, u"RICARDO ALVES"_s}, {u"PLACAS"_s, u"RPD4521"_s}},
         2,
         {u"Placa: RPD4521"_s, u"RICARDO ALVES"_s},
         {}},
        {"SEGVIA/SEGUNDA VIA.RTM", "rpConNot",
         [&] { return new TfrmReportConNot(*nota, [] { return u"cento e vinte reais"_s; }); },
         {{u"RAZSOC"_s, u"LOJA CENTRO - MATRIZ"_s}, {u"NOMCID"_s, u"SÃO PAULO"_s}},
         1,
         {u"2ª VIA"_s, u"Natureza da Operação"_s, u"LOJA CENTRO - MATRIZ"_s, u"SÃO PAULO"_s},
         {}},
    };
    for (const Familia &f : familias) {
        // Names the layout in each failure message. An ASSERT still ends the whole test, so the
        // families after a failing one aren't tried, whereas a failed EXPECT lets the loop go on.
        SCOPED_TRACE(f.arquivo);
        tabelas.clear();
        std::unique_ptr<TFormRelatorio> form(f.cria());
        report::Report *rp = form->Relatorio(QString::fromLatin1(f.relatorio));
        ASSERT_NE(rp, nullptr);
        const QString arquivo = Modelo(QString::fromLatin1(f.arquivo));
        QFile leitura(arquivo);
        ASSERT_TRUE(leitura.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        // The file is read here only for its field names; LoadTemplate reads it again by path.
        // Reading as UTF-8 keeps accented text intact.
        const QString texto = QString::fromUtf8(leitura.readAll());
        report::LoadTemplate(*rp, arquivo);
        // Must come before Run, which takes its rows from the tables set here.
        Preenche(*form, CamposDoModelo(texto), f);
        const report::Document documento = rp->Run();
        ASSERT_GT(documento.PageCount(), 0);
        // completeBaseName drops only the last suffix: "SEGUNDA VIA.RTM" gives "SEGUNDA VIA.pdf".
        // Base names must differ between families, or one print would overwrite another in the
        // shared folder.
        const QString pdf = saida.filePath(QFileInfo(arquivo).completeBaseName() + u".pdf"_s);
        report::PrintToDevice(documento, u"PDFFile"_s, pdf);
        PrintedPdf impresso(KeepPrint(pdf, u"modelo_"_s + QFileInfo(arquivo).completeBaseName().toLower()));
        ASSERT_TRUE(impresso.Valid());
        // Turns line breaks and repeated blanks into one blank, so a text matches even if the
        // PDF's text extraction splits it over lines.
        const QString lido = impresso.Text().simplified();
        for (const QString &esperado : f.textos)
            EXPECT_TRUE(lido.contains(esperado)) << esperado.toStdString() << "\n" << lido.toStdString();
        QStringList barras;
        for (const DecodedBarcode &b : impresso.Barcodes(0))
            barras << b.text;
        // Only presence is checked: GONDOLA3 has four rows with the same reference, and one
        // readable barcode with "CAM100-PT-M" is enough. Further barcodes don't fail the test.
        for (const QString &esperado : f.barras)
            EXPECT_TRUE(barras.contains(esperado)) << esperado.toStdString() << " in " << barras.join(u", "_s).toStdString();
    }
}
