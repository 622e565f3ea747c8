/*
 * Builds a landscape report in code: the constructor wires two data sources into the report
 * bindings, lays out header, detail and footer bands at fixed coordinates, and then registers a
 * designer. The caller's query drives the detail band. Branch, version and user come from the
 * login's row or, without one, from a single row made of session values, so the layout code is the
 * same in both cases. Fields find their data by pipeline name, which is why the constants below
 * serve both the registration and the fields.
 */
#include "shipping/ljrctmon.h"

#include "foundation/ljuversao.h"
#include "platform/data/query.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

// Points at the form built last; a second form takes the pointer over, and the destructor handles
// that case.
TfrmReportCTMontagem *frmReportCTMontagem = nullptr;

namespace {

const QString kMontagem = u"plMontagem"_s;
const QString kIdentificacao = u"plIDFCFG"_s;

// The installation row the login prepares, opened when it is closed; null when no login
// prepared it.
Query *Identificacao()
{
    // Three cases: no DUMMY or a query without SQL text gives null, a closed query is opened here,
    // and an open one is returned as it stands.
    if (!DUMMY)
        return nullptr;
    Query &q = DUMMY->IDFCFG();
    if (q.SQL().Count() == 0)
        return nullptr;
    if (!q.Active())
        q.Open();
    return &q;
}

}  // namespace

// Keeps the pipelines at fixed addresses, because the bindings are given pointers to them. The
// second is held through the base type since it may be a query or a memory pipeline.
struct TfrmReportCTMontagem::Pipelines {
    explicit Pipelines(Query *montagens) : montagem(kMontagem, montagens) {}
    report::QueryPipeline montagem;
    std::unique_ptr<report::Pipeline> identificacao;
};

TfrmReportCTMontagem::TfrmReportCTMontagem(Query *montagens, QObject *parent)
    : TFormRelatorio(parent), pipelines_(std::make_unique<Pipelines>(montagens))
{
    setObjectName(u"frmReportCTMontagem"_s);
    if (Query *idf = Identificacao()) {
        pipelines_->identificacao = std::make_unique<report::QueryPipeline>(kIdentificacao, idf);
    } else {
        auto sessao = std::make_unique<report::MemoryPipeline>(kIdentificacao,
                                                       QStringList{u"CODFIL"_s, u"VERSAO"_s, u"APEUSU"_s});
        sessao->AddRow({FilialTrabalho, VersaoSistema, UsuarioApelido});
        pipelines_->identificacao = std::move(sessao);
    }
    bindings.AddPipeline(&pipelines_->montagem);
    bindings.AddPipeline(pipelines_->identificacao.get());

    report::Report &rp = AdicionaRelatorio(u"rpCTMontagem"_s);
    rp.documentName = u"Controle de Montagem"_s;
    rp.pipeline = kMontagem;
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    // Usable width, taken after paper, orientation and margins are set because it depends on them.
    // A page width of 297 gives 297 - 12.7 = 284.3; right-hand elements are placed back from this
    // value.
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;

    // Returns the element's address so that a caller can go on changing it, as the title does with
    // its alignment.
    const auto fonte = [](report::Element &e, int pontos, bool negrito = false) {
        e.font = report::ReportFont(pontos, negrito);
        return &e;
    };
    const auto rotulo = [&](report::Band &b, const QString &nome, const QRectF &r, const QString &texto) {
        fonte(b.Add(report::MakeLabel(nome, r, texto)), 8, true);
    };
    // Detail fields pass no pipeline name and so read the report's own pipeline, the grid's
    // orders; CODFIL names the installation pipeline explicitly.
    const auto campo = [&](report::Band &b, const QString &nome, const QRectF &r, const QString &pipeline, const QString &f) {
        fonte(b.Add(report::MakeField(nome, r, pipeline, f)), 8);
    };

    report::Band &cab = rp.PageHeader(16);
    rotulo(cab, u"lbFilial"_s, {0, 0, 14, 5}, u"Filial:"_s);
    campo(cab, u"dbFilial"_s, {14, 0, 30, 5}, kIdentificacao, u"CODFIL"_s);
    // Equal gaps of 70 on both sides keep the title centred on the page and clear of the page
    // number, which starts at largura - 40.
    report::Element *titulo = fonte(cab.Add(report::MakeLabel(u"lbTitulo"_s, {70, 0, largura - 140, 8}, u"Controle de Montagem"_s)), 14, true);
    titulo->alignment = Qt::AlignHCenter | Qt::AlignTop;
    rotulo(cab, u"lbPagina"_s, {largura - 40, 0, 16, 5}, u"Página:"_s);
    fonte(cab.Add(MakeSystem(u"svPagina"_s, {largura - 24, 0, 24, 5}, report::SystemKind::PageNo)), 8);
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 11, largura, 1}, report::LineKind::Top));

    // Two frames share the 40 of height: 1 to 18 for the order and 20 to 37 for the customer. Text
    // rows are 5 high, so the last ones end at 17 and 36, inside their frames.
    report::Band &d = rp.Detail(40);
    d.Add(MakeShape(u"shMontagem"_s, {0, 1, largura, 17}, report::ShapeKind::Rectangle));
    rotulo(d, u"lbNumNot"_s, {2, 2, 18, 5}, u"Nº Nota:"_s);
    campo(d, u"dbNUMNOT"_s, {20, 2, 30, 5}, QString(), u"NUMNOT"_s);
    rotulo(d, u"lbReferencia"_s, {2, 7, 20, 5}, u"Referência:"_s);
    campo(d, u"dbREFPRO"_s, {22, 7, 45, 5}, QString(), u"REFPRO"_s);
    rotulo(d, u"lbSituacao"_s, {70, 7, 18, 5}, u"Situação:"_s);
    campo(d, u"dbSITUACAO"_s, {88, 7, 32, 5}, QString(), u"SITUACAO"_s);
    rotulo(d, u"lbTipo"_s, {125, 7, 12, 5}, u"Tipo:"_s);
    campo(d, u"dbTIPO"_s, {137, 7, 32, 5}, QString(), u"TIPO"_s);
    rotulo(d, u"lbLocalizacao"_s, {175, 7, 22, 5}, u"Localização:"_s);
    campo(d, u"dbLOCAL"_s, {197, 7, 50, 5}, QString(), u"LOCAL"_s);
    rotulo(d, u"lbDescricao"_s, {2, 12, 20, 5}, u"Descrição:"_s);
    campo(d, u"dbDESMAT"_s, {22, 12, 98, 5}, QString(), u"DESMAT"_s);
    rotulo(d, u"lbResponsavel"_s, {125, 12, 24, 5}, u"Responsável:"_s);
    campo(d, u"dbNOMRES"_s, {149, 12, 44, 5}, QString(), u"NOMRES"_s);
    rotulo(d, u"lbGerada"_s, {197, 12, 20, 5}, u"Gerada em:"_s);
    campo(d, u"dbDATHOR"_s, {217, 12, 50, 5}, QString(), u"DATHOR_1"_s);

    d.Add(MakeShape(u"shCliente"_s, {0, 20, largura, 17}, report::ShapeKind::Rectangle));
    rotulo(d, u"lbCliente"_s, {2, 21, 16, 5}, u"Cliente:"_s);
    campo(d, u"dbNOMCLI"_s, {18, 21, 90, 5}, QString(), u"NOMCLI"_s);
    campo(d, u"dbULTNOM"_s, {110, 21, 80, 5}, QString(), u"ULTNOM"_s);
    rotulo(d, u"lbEndereco"_s, {2, 26, 18, 5}, u"Endereço:"_s);
    campo(d, u"dbENDERE"_s, {20, 26, 95, 5}, QString(), u"ENDERE"_s);
    campo(d, u"dbCOMPLE"_s, {117, 26, 60, 5}, QString(), u"COMPLE"_s);
    rotulo(d, u"lbCep"_s, {180, 26, 10, 5}, u"CEP:"_s);
    campo(d, u"dbCODCEP"_s, {190, 26, 30, 5}, QString(), u"CODCEP"_s);
    rotulo(d, u"lbFone"_s, {2, 31, 12, 5}, u"Fone:"_s);
    campo(d, u"dbCODDDD"_s, {14, 31, 10, 5}, QString(), u"CODDDD"_s);
    campo(d, u"dbNUMFON"_s, {25, 31, 40, 5}, QString(), u"NUMFON"_s);
    rotulo(d, u"lbLocal"_s, {70, 31, 14, 5}, u"Local:"_s);
    campo(d, u"dbDESEND"_s, {84, 31, 60, 5}, QString(), u"DESEND"_s);

    report::Band &rod = rp.PageFooter(9);
    rod.Add(MakeLine(u"lnRodape"_s, {0, 0, largura, 1}, report::LineKind::Top));
    fonte(rod.Add(report::MakeLabel(u"lbSistema"_s, {0, 2, 32, 5}, TituloSistema)), 7);
    fonte(rod.Add(report::MakeField(u"dbVersao"_s, {32, 2, 60, 5}, kIdentificacao, u"VERSAO"_s)), 7);
    // From here the pieces form one sentence, each starting where the previous one ends: 120, 102,
    // 82, 76, 58 and 50 back from the right edge. Widening one means moving its neighbours.
    fonte(rod.Add(report::MakeLabel(u"lbEmitido"_s, {largura - 120, 2, 18, 5}, u"Emitido em"_s)), 7);
    fonte(rod.Add(MakeSystem(u"svData"_s, {largura - 102, 2, 20, 5}, report::SystemKind::Date)), 7);
    fonte(rod.Add(report::MakeLabel(u"lbAs"_s, {largura - 82, 2, 6, 5}, u"às"_s)), 7);
    fonte(rod.Add(MakeSystem(u"svHora"_s, {largura - 76, 2, 18, 5}, report::SystemKind::Time)), 7);
    fonte(rod.Add(report::MakeLabel(u"lbPor"_s, {largura - 58, 2, 8, 5}, u"por"_s)), 7);
    fonte(rod.Add(report::MakeField(u"dbUsuario"_s, {largura - 50, 2, 50, 5}, kIdentificacao, u"APEUSU"_s)), 7);

    AdicionaDesigner(u"dsCTMontagem"_s, rp);
    frmReportCTMontagem = this;
}

TfrmReportCTMontagem::~TfrmReportCTMontagem()
{
    // An older form that is destroyed after a newer one was built must not clear the newer one's
    // pointer.
    if (frmReportCTMontagem == this)
        frmReportCTMontagem = nullptr;
}
