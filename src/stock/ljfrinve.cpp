/*
 * Prints an inventory in one of two layouts built in code: a count sheet with an empty stock
 * column to write in, and a checking sheet with the stock filled in. Imprime picks the report, its
 * designer and the model path, then runs the viewer with a factory for the report form. The form's
 * constructor registers the data pipelines and has Monta draw both layouts. Fields find their
 * pipeline, and Imprime its report, by name, so those strings must match.
 */
#include "stock/ljfrinve.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "shell/ljfdummy.h"
#include "stock/ljdinven.h"
#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The part after the semicolon formats negative values; both keep two decimals and digit grouping.
const QString kQuantidade = u"#,##0.00;-#,##0.00"_s;
const QString kData = u"mm/dd/yyyy"_s;

// Returns the element it was given, so the caller can wrap an Add call and still set more on the
// result, as the footer does with displayFormat.
report::Element &Com(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

// Null when there is no DUMMY. The constructor and Monta both test this, so that no field refers
// to a pipeline that was not registered.
Query *versao() { return DUMMY ? DUMMY->dsIDFCFG() : nullptr; }

} // namespace

// The inventory pipelines read the queries of the data module passed in, so the report shows
// whatever that module has loaded.
TfrmReportInventario::TfrmReportInventario(TdmInventario &dados, QObject *parent)
    : TFormRelatorio(parent), plInventario(u"plInventario"_s, dados.quInventario),
      plItensInventario(u"plItensInventario"_s, dados.quDin_ItensInventario),
      plIDFCFG(u"plIDFCFG"_s, versao()),
      rpInventarioContagem(AdicionaRelatorio(u"rpInventarioContagem"_s)),
      rpInventarioConferencia(AdicionaRelatorio(u"rpInventarioConferencia"_s))
{
    setObjectName(u"frmReportInventario"_s);
    bindings.AddPipeline(&plInventario);
    bindings.AddPipeline(&plItensInventario);
    if (versao())
        bindings.AddPipeline(&plIDFCFG);
    // Both layouts are built whichever one is printed, because the choice is made later by report
    // name.
    Monta(rpInventarioContagem, false);
    Monta(rpInventarioConferencia, true);
    // These names are repeated as text in Imprime; change them together.
    AdicionaDesigner(u"dsInventarioContagem"_s, rpInventarioContagem);
    AdicionaDesigner(u"dsInventarioConferencia"_s, rpInventarioConferencia);
}

// Draws either layout from one body. The checking sheet has a taller header with extra creation
// and closing codes, and prints the stock quantity. Positions are in millimetres, relative to the
// band.
void TfrmReportInventario::Monta(report::Report &rp, bool conferencia)
{
    const QString titulo = conferencia ? u"Conferência de Inventário"_s : u"Contagem de Inventário"_s;
    rp.documentName = titulo;
    rp.pipeline = u"plItensInventario"_s;
    rp.SetPaper(u"A4"_s);
    rp.landscape = false;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    const QFont texto = report::ReportFont(8), negrito = report::ReportFont(8, true), grande = report::ReportFont(12, true);
    const bool comVersao = versao() != nullptr;
    // The printable width of upright A4: 210 minus two margins of 6.35 is 197.3. Changing the
    // margins means changing this as well.
    const double w = 197.3;

    // The 6 extra millimetres of the checking header are carried through the box and the column
    // titles below, so the three values must move together.
    report::Band &cab = rp.PageHeader(conferencia ? 44 : 38);
    if (comVersao)
        Com(cab.Add(report::MakeField(u"lbEmpresa"_s, {0, 0, 120, 5}, u"plIDFCFG"_s, u"NOMEMP"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"lbTitulo"_s, {0, 6, 120, 7}, titulo)), grande);
    Com(cab.Add(report::MakeLabel(u"lbFilialInst"_s, {130, 0, 14, 5}, u"Filial:"_s)), texto);
    if (comVersao)
        Com(cab.Add(report::MakeField(u"dbFilialInst"_s, {144, 0, 15, 5}, u"plIDFCFG"_s, u"CODFIL"_s)), texto);
    Com(cab.Add(report::MakeLabel(u"lbPagina"_s, {160, 0, 16, 5}, u"Página:"_s)), texto);
    Com(cab.Add(MakeSystem(u"sysPagina"_s, {176, 0, 20, 5}, report::SystemKind::PageNo)), texto);

    // The box ends at 14 + 22 = 36 on the checking sheet and at 14 + 16 = 30 on the count sheet, 2
    // above the column titles in both cases.
    cab.Add(MakeShape(u"shInventario"_s, {0, 14, w, conferencia ? 22.0 : 16.0}, report::ShapeKind::Rectangle));
    Com(cab.Add(report::MakeLabel(u"lbFilial"_s, {2, 15, 12, 5}, u"Filial:"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbCODFIL"_s, {14, 15, 10, 5}, u"plInventario"_s, u"CODFIL"_s)), negrito);
    if (conferencia)
        Com(cab.Add(report::MakeLabel(u"lbSequencia"_s, {26, 15, 20, 5}, u"Sequencia:"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbSEQUEN"_s, {46, 15, 22, 5}, u"plInventario"_s, u"SEQUEN"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"lbTituloInv"_s, {70, 15, 13, 5}, u"Título:"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbTITINV"_s, {83, 15, 110, 5}, u"plInventario"_s, u"TITINV"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"lbDataCriacao"_s, {2, 21, 30, 5}, u"Data de Criação:"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbDATCRI"_s, {32, 21, 25, 5}, u"plInventario"_s, u"DATCRI"_s, kData)), texto);
    Com(cab.Add(report::MakeLabel(u"lbDataEncerramento"_s, {60, 21, 38, 5}, u"Data de Encerramento:"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbDATENC"_s, {98, 21, 25, 5}, u"plInventario"_s, u"DATENC"_s, kData)), texto);
    Com(cab.Add(report::MakeLabel(u"lbCriador"_s, {126, 21, 20, 5}, u"CRIADOR"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbCRIADOR"_s, {146, 21, 20, 5}, u"plInventario"_s, u"CRIADOR"_s)), texto);
    Com(cab.Add(report::MakeLabel(u"lbEncerrador"_s, {2, 25.5, 22, 5}, u"ENCERRADOR"_s)), texto);
    Com(cab.Add(report::MakeField(u"dbENCERRADOR"_s, {24, 25.5, 30, 5}, u"plInventario"_s, u"ENCERRADOR"_s)), texto);
    if (conferencia) {
        // Each pair takes 13 for the label and 13 for the value, with a step of 27. The five pairs
        // start at 60, 87, 114, 141 and 168, and the last ends at 194, inside the page width.
        double x = 60;
        for (const QString &c : {u"FILCRI"_s, u"CODCRI"_s, u"FILENC"_s, u"CODENC"_s, u"FLGEST"_s}) {
            Com(cab.Add(report::MakeLabel(u"lb"_s + c, {x, 25.5, 13, 5}, c)), texto);
            Com(cab.Add(report::MakeField(u"db"_s + c, {x + 13, 25.5, 13, 5}, u"plInventario"_s, c)), texto);
            x += 27;
        }
    }
    const double yt = conferencia ? 38 : 32;
    struct Coluna {
        const char *nome, *titulo, *campo;
        double x, largura;
    };
    // One table places both the titles and the item fields, which keeps them aligned. The last
    // column ends at 170 + 27 = 197, so widening a column means taking the space from another.
    const Coluna colunas[] = {
        {"NUMITE", "Nº", "NUMITE", 0, 10},        {"REFPRO", "REFPRO", "REFPRO", 11, 30},
        {"DESMAT", "Descrição", "DESMAT", 42, 70}, {"ITEDIV", "Divisão", "ITEDIV", 113, 22},
        {"ITESUB", "Sub Divisão", "ITESUB", 136, 22}, {"UNIMED", "UN", "UNIMED", 159, 10},
        {"QTDEST", "Estoque", "QTDEST", 170, 27},
    };
    // The titles contain accents and are decoded as UTF-8; the names are plain ASCII, so Latin-1
    // is enough for them.
    for (const Coluna &c : colunas)
        Com(cab.Add(report::MakeLabel(u"lbCol"_s + QString::fromLatin1(c.nome), {c.x, yt, c.largura, 5},
                              QString::fromUtf8(c.titulo))),
            negrito);

    report::Band &d = rp.Detail(6);
    // The frame is as high as the band, so consecutive items form a ruled table.
    d.Add(MakeShape(u"shItem"_s, {0, 0, w, 6}, report::ShapeKind::Rectangle));
    for (const Coluna &c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        if (campo == u"QTDEST"_s && !conferencia)
            continue;   // blank, for the counter to write in
        // This column holds two fields. With x 42 and width 70, DESMAT runs from 43 to 81 and
        // ESPMAT from 82 to 112, just short of the next column at 113.
        if (campo == u"DESMAT"_s) {
            Com(d.Add(report::MakeField(u"dbDESMAT"_s, {c.x + 1, 0.5, 38, 5}, u"plItensInventario"_s, campo)), texto);
            Com(d.Add(report::MakeField(u"dbESPMAT"_s, {c.x + 40, 0.5, c.largura - 40, 5}, u"plItensInventario"_s,
                                u"ESPMAT"_s)),
                texto);
            continue;
        }
        // The text starts 1 inside the column and is 1 narrower, so the right edge stays put:
        // QTDEST starts at 171 and still ends at 197. Only the quantity gets a number format and
        // right alignment.
        Com(d.Add(report::MakeField(u"db"_s + campo, {c.x + 1, 0.5, c.largura - 1, 5}, u"plItensInventario"_s, campo,
                            campo == u"QTDEST"_s ? kQuantidade : QString())),
            texto, campo == u"QTDEST"_s ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }

    report::Band &rod = rp.PageFooter(8);
    rod.Add(MakeLine(u"lnRodape"_s, {0, 0.5, w, 0.5}, report::LineKind::Top));
    if (comVersao) {
        // The two layouts read the version from different fields, so the dataset has to supply
        // both.
        Com(rod.Add(report::MakeField(u"dbVersao"_s, {0, 2, 60, 5}, u"plIDFCFG"_s,
                              conferencia ? u"VERSAO"_s : u"VEREXE"_s)),
            texto);
        if (!conferencia)
            Com(rod.Add(report::MakeField(u"dbVerbas"_s, {60, 2, 30, 5}, u"plIDFCFG"_s, u"VERBAS"_s)), texto);
    }
    Com(rod.Add(report::MakeLabel(u"lbEmitido"_s, {95, 2, 20, 5}, u"Emitido em"_s)), texto);
    report::Element &data = Com(rod.Add(MakeSystem(u"sysData"_s, {115, 2, 20, 5}, report::SystemKind::Date)), texto);
    data.displayFormat = u"dd/mm/yyyy"_s;
    Com(rod.Add(report::MakeLabel(u"lbAs"_s, {135, 2, 6, 5}, u"às"_s)), texto);
    report::Element &hora = Com(rod.Add(MakeSystem(u"sysHora"_s, {141, 2, 15, 5}, report::SystemKind::Time)), texto);
    // In this notation nn means minutes, since mm is the month, as in the date format above.
    hora.displayFormat = u"hh:nn"_s;
    Com(rod.Add(report::MakeLabel(u"lbPor"_s, {156, 2, 8, 5}, u"por"_s)), texto);
    if (comVersao)
        Com(rod.Add(report::MakeField(u"dbApeusu"_s, {164, 2, 33, 5}, u"plIDFCFG"_s, u"APEUSU"_s)), texto);
}

// A tipo of 2 prints the checking sheet and any other value the count sheet. Errors derived from
// std::exception are shown here and not passed on, so the caller cannot tell that printing failed.
void TfrmReportInventario::Imprime(TdmInventario &dados, int tipo, const QString &pasta, const QString &layout,
                                   QWidget *owner)
{
    const QString nome = tipo == 2 ? u"rpInventarioConferencia"_s : u"rpInventarioContagem"_s;
    const QString designer = tipo == 2 ? u"dsInventarioConferencia"_s : u"dsInventarioContagem"_s;
    QString modelo = layout;
    // A layout given by the caller replaces the default path entirely, and pasta is then ignored.
    if (modelo.isEmpty()) {
        modelo = DiretorioRelatorios();
        // Trailing separators are removed and pasta is appended directly, so pasta has to begin
        // with its own separator: "C:\Rel\" and "\Inv" give "C:\Rel\Inv".
        while (modelo.endsWith(u'\\') || modelo.endsWith(u'/'))
            modelo.chop(1);
        modelo += pasta;
    }
    modelo = MapStoredPath(modelo);
    try {
        TFormRelatorio *form = nullptr;
        TdmInventario *d = &dados;
        // The factory keeps a pointer to dados, which therefore has to outlive the viewer, a local
        // of this block.
        TFRMRELATORIOS visualizador(
            owner, [d] { return static_cast<TFormRelatorio *>(new TfrmReportInventario(*d)); }, form, nome, designer,
            modelo, QString(), QString(), QString(), QString(), QString(), QString(),
            false, true, QString());
        ExecModal(visualizador);
    } catch (const std::exception &e) {
        // Database errors go to the dedicated dialog when an instance of it exists, and the return
        // prevents a second message. Without one they fall through to the plain message, like the
        // other errors.
        if (dynamic_cast<const EDatabaseError *>(&e))
            if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
                f->TrataExcecao(owner, e, u"Erro ao imprimir inventário:\r\n"_s);
                return;
            }
        ExibeMensagem(u"Erro ao imprimir inventário:\r\n"_s + ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
    }
}
