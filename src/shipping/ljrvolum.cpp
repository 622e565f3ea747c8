/*
 * Prints one label per volume of an order or a sale note. ImprimeEtiquetasDeCaixas has
 * MontaEtiquetasCaixas write the query for the document, opens it and shows a
 * TfrmEtiquetasDeCaixas over it in the modal viewer. The two query texts return the same column
 * names, so a single layout serves both kinds of document. The query is a local of the print
 * function and must stay open until the viewer is gone, since the report reads its rows from it.
 */
#include "shipping/ljrvolum.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_config.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QString>

using namespace Qt::StringLiterals;

TFormRelatorio *frmEtiquetasDeCaixas = nullptr;
// Relative to the report folder and written with a backslash; ArquivoLayoutCaixas joins the two
// and maps the result.
const QString kLayoutCaixas = u"Etiquetas\\CAIXAS.lay"_s;

namespace {

// The customer as the label names it: "(branch.code) name", the surname or trade name after a
// blank unless it repeats the name.
const QString kNome = uR"('(' || CLI.FILCLI || '.' || LTRIM(CLI.CODCLI) || ') ' || COALESCE(TRIM(CLI.NOMCLI), '')
       || CASE WHEN COALESCE(TRIM(CLI.ULTNOM), '') IN ('', COALESCE(TRIM(CLI.NOMCLI), '')) THEN ''
               ELSE ' ' || TRIM(CLI.ULTNOM) END AS NOME)"_s;

// The delivery address's columns (alias %1); the postal code and the phone stay empty without
// their number.
const QString kEndereco = uR"(%1.ENDERE, %1.COMPLE, %1.NUMERO, %1.BAIRRO, %1.NOMCID, %1.SIGEST, %1.CONTAT,
       CASE WHEN %1.CODCEP IS NULL THEN NULL ELSE %1.CODCEP || '-' || COALESCE(%1.CODLOG, '') END AS CEP,
       CASE WHEN %1.NUMFON IS NULL THEN NULL ELSE '(' || COALESCE(%1.CODDDD, '') || ') ' || %1.NUMFON END AS FONE,)"_s;

// The label's place among the document's volumes, in the order of the volume numbers.
const QString kVolume =
    uR"(ROW_NUMBER() OVER (ORDER BY IVO.FILVOL, IVO.SEQVOL) || '/' || COUNT(*) OVER () AS VOLUME)"_s;

// The inner SELECT DISTINCT reduces delivery items to volumes before anything is numbered: three
// items in one volume and two in another give two rows, labelled "1/2" and "2/2", where the bare
// items would give five. The address comes by an outer join, so a document whose address row is
// not found still gets its labels, with those fields empty. %2 ends in its own comma, which is why
// none stands between it and %3.
const QString kEtiquetasPedido = uR"(SELECT 'Pedido' AS MODELO,
       'P' || ORC.CODFIL || ' ' || ORC.TIPPED || '/' || ORC.NUMPED AS SEQUEN,
       %1,
       %2
       %3
  FROM (SELECT DISTINCT IVO.FILVOL, IVO.SEQVOL, IVO.FILPED AS FILIAL, IVO.NUMPED AS SEQUEN, IVO.TIPPED AS TIPO
          FROM TT_IVO IVO
         INNER JOIN TT_IOR IOR ON IVO.FILPED = IOR.CODFIL AND IVO.NUMPED = IOR.NUMPED
                              AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMITE = IOR.NUMITE
         WHERE IVO.FILPED = :FILPED AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED
           AND IVO.SEQVOL IS NOT NULL) IVO
 INNER JOIN TT_ORC ORC ON IVO.FILIAL = ORC.CODFIL AND IVO.SEQUEN = ORC.NUMPED AND IVO.TIPO = ORC.TIPPED
 INNER JOIN TT_CLI CLI ON ORC.FILCLI = CLI.FILCLI AND ORC.CODCLI = CLI.CODCLI
  LEFT OUTER JOIN TT_END OEND ON ORC.FILCLI = OEND.FILCLI AND ORC.CODCLI = OEND.CODCLI
                             AND ORC.FILENT = OEND.CODFIL AND ORC.NUMENT = OEND.NUMEND
 ORDER BY IVO.FILVOL, IVO.SEQVOL)"_s;

// The series keeps its blank ("1 "), as the volume screen's entry has it.
const QString kEtiquetasNota = uR"(SELECT 'Nota Fiscal' AS MODELO,
       'N' || VEN.CODFIL || ' ' || RPAD(VEN.CODSER, 2, ' ') || '/' || VEN.NUMECF || '-' || VEN.NUMNOT AS SEQUEN,
       %1,
       %2
       %3
  FROM (SELECT DISTINCT IVO.FILVOL, IVO.SEQVOL, IVO.FILIVE AS FILIAL, IVO.SEQIVE AS SEQUEN
          FROM TT_IVO IVO
         INNER JOIN TT_IVE IVE ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE
         WHERE IVO.FILIVE = :FILIVE AND IVO.SEQIVE = :SEQIVE
           AND IVO.SEQVOL IS NOT NULL) IVO
 INNER JOIN TT_VEN VEN ON IVO.FILIAL = VEN.CODFIL AND IVO.SEQUEN = VEN.SEQUEN
 INNER JOIN TT_CLI CLI ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI
  LEFT OUTER JOIN TT_END VEND ON VEN.FILCLI = VEND.FILCLI AND VEN.CODCLI = VEND.CODCLI
                             AND VEN.FILENT = VEND.CODFIL AND VEN.ENDENT = VEND.NUMEND
 ORDER BY IVO.FILVOL, IVO.SEQVOL)"_s;

QFont Fonte(double pontos, bool negrito = false)
{
    QFont f(u"Arial"_s);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// A caption and its field on one line of the label: where each starts and how wide it is.
struct ItemLinha {
    // The field starts at x + largura, so widening a caption also moves its field. The house
    // number shows the limit: 79 + 6 + 15 = 100, just inside the frame's 101.6 mm.
    const char *nome;
    const char *rotulo;
    double x, largura;
    const char *campo;
    double larguraCampo;
};

// The label's lines, 3.5 mm apart from the frame's top.
const QList<QList<ItemLinha>> &Linhas()
{
    // Seven lines fit above the barcode: the first starts at 1.5 mm and the seventh at 1.5 + 6 x
    // 3.5 = 22.5, ending at 25.9, while the bars begin at 26.8. An eighth line would run into
    // them.
    static const QList<QList<ItemLinha>> linhas = {
        {{"Pedido", "Pedido:", 2, 13, "MODELO", 40}},
        {{"Cliente", "Cliente:", 2, 13, "NOME", 85}},
        {{"Endereco", "Endereço:", 2, 16, "ENDERE", 60}, {"Numero", "Nº:", 79, 6, "NUMERO", 15}},
        {{"Complemento", "Comp:", 2, 11, "COMPLE", 87}},
        {{"Bairro", "Bairro:", 2, 12, "BAIRRO", 86}},
        {{"Cep", "CEP:", 2, 8, "CEP", 16},
         {"Cidade", "Cidade:", 27, 13, "NOMCID", 42},
         {"Uf", "UF:", 83, 6, "SIGEST", 10}},
        {{"Fone", "Fone:", 2, 10, "FONE", 28}, {"Contato", "Contato:", 41, 14, "CONTAT", 44}},
    };
    return linhas;
}

}  // namespace

// Draws the label in a single detail band, which repeats for each row of the query. The pipeline
// is named before the fields are added because each field finds its data by that name.
TfrmEtiquetasDeCaixas::TfrmEtiquetasDeCaixas(Query *etiquetas, QObject *parent)
    : TFormRelatorio(parent), plEtiquetas(u"plEtiquetas"_s, etiquetas), rpEtiquetas(AdicionaRelatorio(u"rpEtiquetas"_s))
{
    setObjectName(u"frmEtiquetasDeCaixas"_s);
    bindings.AddPipeline(&plEtiquetas);

    report::Report &rp = rpEtiquetas;
    rp.documentName = u"Etiquetas de Volumes"_s;
    rp.pipeline = plEtiquetas.Name();
    rp.SetPaper(u"A4"_s);
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    rp.PageHeader(0);
    rp.PageFooter(0);

    const QString pipeline = plEtiquetas.Name();
    // The band is 4.5 mm taller than the frame, which leaves the gap between labels. An A4 page
    // has 297 - 2 x 6.35 = 284.3 mm of height, enough for six bands of 45 mm.
    report::Band &detalhe = rp.Detail(45);
    report::Element &moldura = detalhe.Add(MakeShape(u"shMoldura"_s, {0, 0, 101.6, 40.5}, report::ShapeKind::RoundRect));
    moldura.radius = 2;
    const QFont rotulo = Fonte(8, true), valor = Fonte(8);
    double y = 1.5;
    for (const QList<ItemLinha> &linha : Linhas()) {
        for (const ItemLinha &i : linha) {
            const QString nome = QString::fromLatin1(i.nome);
            // Captions are read as UTF-8 because some hold accents, such as "Endereço:"; element
            // and column names are plain ASCII.
            report::Element &r = detalhe.Add(report::MakeLabel(u"lb"_s + nome, {i.x, y, i.largura, 3.4}, QString::fromUtf8(i.rotulo)));
            r.font = rotulo;
            r.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            report::Element &v = detalhe.Add(report::MakeField(u"db"_s + nome, {i.x + i.largura, y, i.larguraCampo, 3.4}, pipeline,
                                               QString::fromLatin1(i.campo)));
            v.font = valor;
            v.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        y += 3.5;
    }
    // The document's Code 128 at the bottom left, its text under the bars. It is as wide as the
    // longest code (a note's 18 characters) needs for bars of 0.254 mm; shorter codes get
    // wider bars.
    report::Element &barras = detalhe.Add(MakeBarcode(u"bcSequen"_s, {2, 26.8, 60, 10}, report::BarcodeKind::Code128, pipeline,
                                              u"SEQUEN"_s));
    // The bars' own text is turned off because the field below prints the same code in a small
    // font of its own.
    barras.showText = false;
    report::Element &textoBarras = detalhe.Add(report::MakeField(u"dbSequen"_s, {2, 37, 60, 2.8}, pipeline, u"SEQUEN"_s));
    textoBarras.font = QFont(u"Courier New"_s);
    textoBarras.font.setPointSizeF(6);
    textoBarras.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    // The volume's number among the document's volumes at the bottom right.
    report::Element &lbVolume = detalhe.Add(report::MakeLabel(u"lbVolume"_s, {64, 26.5, 35, 3.5}, u"Volume:"_s));
    lbVolume.font = rotulo;
    lbVolume.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    report::Element &volume = detalhe.Add(report::MakeField(u"dbVolume"_s, {64, 29.8, 36, 10.5}, pipeline, u"VOLUME"_s));
    volume.font = Fonte(26);
    volume.alignment = Qt::AlignCenter;
    AdicionaDesigner(u"dsgEtiquetas"_s, rp);
}

// Leaves the query closed with its text and parameters set; the caller opens it. The two texts
// have different parameters, so the branch that fills them must follow the same choice as the
// text.
void MontaEtiquetasCaixas(Query &qr_Etiqueta, const DocumentoEtiquetaVolume &documento)
{
    qr_Etiqueta.Close();
    // A blank order type counts as none, so a document with only spaces there is read as a sale
    // note.
    const bool pedido = !documento.tipped.trimmed().isEmpty();
    const QString modelo = pedido ? kEtiquetasPedido : kEtiquetasNota;
    // The address columns take their table alias first: their own %1 has to be resolved before the
    // text goes into the query, where it would otherwise remain as a stray marker in the SQL.
    qr_Etiqueta.SQL().SetText(modelo.arg(kNome, kEndereco.arg(pedido ? u"OEND"_s : u"VEND"_s), kVolume));
    if (pedido) {
        qr_Etiqueta.ParamByName(u"FILPED"_s).SetAsString(documento.filped);
        qr_Etiqueta.ParamByName(u"TIPPED"_s).SetAsString(documento.tipped);
        qr_Etiqueta.ParamByName(u"NUMPED"_s).SetAsString(documento.numped);
    } else {
        // a restock order's delivery items carry neither key: no row
        qr_Etiqueta.ParamByName(u"FILIVE"_s).SetAsString(documento.filive);
        qr_Etiqueta.ParamByName(u"SEQIVE"_s).SetAsString(documento.seqive);
    }
}

void ImprimeEtiquetasDeCaixas(TdmVolume &dados, const DocumentoEtiquetaVolume &documento)
{
    Query qr_Etiqueta(&dados.Conexao());
    qr_Etiqueta.setObjectName(u"qr_Etiqueta"_s);
    MontaEtiquetasCaixas(qr_Etiqueta, documento);
    qr_Etiqueta.Open();
    // Declared before the viewer, so it runs after the viewer is destroyed: the query is closed
    // only when no report can still be reading it, also when an exception ends the function.
    const auto fecha = qScopeGuard([&] { qr_Etiqueta.Close(); });
    if (qr_Etiqueta.IsEmpty())
        return;
    Query *etiquetas = &qr_Etiqueta;
    // The labels' layout file, loaded when it exists; the designer keeps an edited layout there.
    const QString layout = ArquivoLayoutCaixas();
    // The viewer gets a factory for the report form rather than a finished one; the form is bound
    // to the open query through the captured pointer.
    TFRMRELATORIOS visualizador(
        nullptr, [etiquetas] { return static_cast<TFormRelatorio *>(new TfrmEtiquetasDeCaixas(etiquetas)); },
        frmEtiquetasDeCaixas, u"rpEtiquetas"_s, u"dsgEtiquetas"_s, layout, QString(), QString(), QString(),
        QString(), QString(), QString(), false, true, QString());
    visualizador.DefineArquivoModelo(layout);
    ExecModal(visualizador);
}

QString ArquivoLayoutCaixas()
{
    QString pasta = DiretorioRelatorios();
    // Either separator at the end of the folder is accepted, so none is doubled: "C:\Rel" and
    // "C:\Rel\" both give "C:\Rel\Etiquetas\CAIXAS.lay" before the mapping.
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
        pasta += u'\\';
    return MapStoredPath(pasta + kLayoutCaixas);
}

void RegistraEtiquetasCaixas()
{
    ImprimeEtiquetasCaixas = ImprimeEtiquetasDeCaixas;
}
