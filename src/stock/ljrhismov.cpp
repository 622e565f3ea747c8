/*
 * Builds and previews the printed movement history of one product. Imprime checks for a printer,
 * asks for confirmation and gives the viewer a function that creates a TrelHisMov. Its constructor
 * binds the movement dataset as a pipeline, and MontaLayout places the elements. Header texts are
 * read from the datasets once, while the layout is built, whereas the detail fields are bound by
 * name and filled for each movement.
 */
#include "stock/ljrhismov.h"

#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesimpressora.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "stock/ljdhismov.h"

#include <QDate>
#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The part after the semicolon formats negative numbers, here with a leading minus. Quantities and
// balances show four decimals, values two.
const QString kQuantidade = u"#,##0.0000;-#,##0.0000"_s;
const QString kValor = u"#,##0.00;-#,##0.00"_s;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignTop;

// Sets font and alignment on an element already added to a band and returns that same element, so
// a caller can go on setting it, as is done for the date and time. Without an alignment it is left
// and top.
report::Element &Com(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

// Gives an empty text for a closed dataset, an empty one or a missing field, so a header label
// then prints its caption alone instead of failing.
QString Texto(Query *q, const char *campo)
{
    if (!q->Active() || q->IsEmpty())
        return QString();
    Field *f = q->FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

} // namespace

// The pipeline reads the data module's own dataset, not a copy, so the module must outlive the
// report. The names matter: MontaLayout refers to the pipeline as plMovimentos and the viewer asks
// for QuickRep1.
TrelHisMov::TrelHisMov(TDmHisMov &dados, const QDate &inicio, const QDate &fim, QObject *parent)
    : TFormRelatorio(parent), plMovimentos(u"plMovimentos"_s, dados.qrDin_Estoque),
      QuickRep1(AdicionaRelatorio(u"QuickRep1"_s))
{
    setObjectName(u"relHisMov"_s);
    bindings.AddPipeline(&plMovimentos);
    MontaLayout(dados, inicio, fim);
}

void TrelHisMov::MontaLayout(TDmHisMov &dados, const QDate &inicio, const QDate &fim)
{
    report::Report &rp = QuickRep1;
    rp.documentName = Caption;
    rp.pipeline = u"plMovimentos"_s;
    rp.SetPaper(u"A4"_s);
    rp.landscape = false;
    // Margins of 10 on each side of the 210 mm A4 width leave 190, the width that the lines and
    // columns below add up to.
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 10;
    const QFont texto = report::ReportFont(8), negrito = report::ReportFont(8, true);

    Query *grade = dados.LocalizaGrade;
    dados.Filial->Close();
    // Closed and reopened to read the company name afresh, then closed again, since nothing else
    // in the layout needs it.
    dados.Filial->Open();
    const QString empresa = Texto(dados.Filial, "NOMEMP").trimmed();
    dados.Filial->Close();
    Query *mov = dados.qrDin_Estoque;
    QString filial;
    if (mov->Active() && !mov->IsEmpty()) {
        // The dataset is the one listed on the screen. Its position is saved, the branch is read
        // from the first movement, and the position is put back, so a user on row 7 stays on row
        // 7. Without movements the branch prints blank.
        const int linha = mov->RecNo();
        mov->First();
        filial = mov->FieldByName(u"CODFIL"_s).AsString();
        mov->SetRecNo(linha);
    }

    report::Band &cab = rp.PageHeader(38);
    Com(cab.Add(report::MakeLabel(u"QrNomEmp"_s, {0, 0, 190, 6}, empresa + u"    -    "_s + u"Estoques"_s)),
        report::ReportFont(11, true));
    Com(cab.Add(report::MakeLabel(u"QrTitulo"_s, {0, 7, 150, 5},
                          u"Histórico de Movimentação do Produto   -   De: "_s + inicio.toString(u"dd/MM/yyyy"_s)
                              + u"  Até  "_s + fim.toString(u"dd/MM/yyyy"_s))),
        negrito);
    report::Element &agora = Com(cab.Add(MakeSystem(u"QrDataHora"_s, {150, 7, 40, 5}, report::SystemKind::DateTime)), texto, kDireita);
    // This format writes minutes as nn and the month as mm, unlike the QDate::toString calls
    // above, where the month is MM.
    agora.displayFormat = u"dd/mm/yyyy hh:nn"_s;
    Com(cab.Add(report::MakeLabel(u"QrFilial"_s, {0, 12, 60, 5}, u"Filial: "_s + filial)), texto);
    Com(cab.Add(report::MakeLabel(u"QrReferencia"_s, {0, 17, 60, 5}, u"Referência: "_s + Texto(grade, "REFPRO"))), texto);
    Com(cab.Add(report::MakeLabel(u"QrDescricao"_s, {62, 17, 128, 5}, u"Descrição: "_s + Texto(grade, "DESMAT"))), texto);
    Com(cab.Add(report::MakeLabel(u"QrEspecificacao"_s, {0, 22, 100, 5}, u"Especificação: "_s + Texto(grade, "ESPMAT"))),
        texto);
    // The division's name comes from the data and is cut to 10 characters to leave room for its
    // value in a box 45 wide; the subdivision below does the same.
    Com(cab.Add(report::MakeLabel(u"Qrnomediv"_s, {100, 22, 45, 5},
                          Texto(grade, "NOMDIV").left(10) + u": "_s + Texto(grade, "ITEDIV"))),
        texto);
    Com(cab.Add(report::MakeLabel(u"Qrnomesub"_s, {145, 22, 45, 5},
                          Texto(grade, "NOMSUB").left(10) + u": "_s + Texto(grade, "ITESUB"))),
        texto);
    Com(cab.Add(report::MakeLabel(u"QrUnidade"_s, {0, 27, 60, 5}, u"Unidade: "_s + Texto(grade, "UNIMED"))), texto);
    struct Titulo {
        const char *nome, *texto;
        double x, largura;
        bool direita;
    };
    // Positions and widths repeat those of the detail fields below and must change together with
    // them. Each column starts 1 after the previous one ends: Data covers 0 to 20, Docto starts at
    // 21, and Valor ends at 168 + 22 = 190.
    const Titulo colunas[] = {
        {"QrData", "Data", 0, 20, false},        {"QrDocto", "Docto", 21, 34, false},
        {"QrNatureza", "Natureza", 56, 44, false}, {"QrQtde", "Qtde", 101, 20, true},
        {"QrSaldoAnt", "Saldo Ant.", 122, 22, true}, {"QrSaldoAtual", "Saldo Atual", 145, 22, true},
        {"QrValor", "Valor", 168, 22, true},
    };
    for (const Titulo &t : colunas)
        Com(cab.Add(report::MakeLabel(QString::fromLatin1(t.nome), {t.x, 32, t.largura, 5}, QString::fromUtf8(t.texto))),
            negrito, t.direita ? kDireita : Qt::AlignLeft | Qt::AlignTop);
    // Sits just under the captions, which end at 32 + 5 = 37, and inside the band's height of 38.
    cab.Add(MakeLine(u"QrLinhaCab"_s, {0, 37.5, 190, 0.5}, report::LineKind::Top));

    // The fields are 4 high in a band of 4.5, which leaves a small gap between movements.
    report::Band &d = rp.Detail(4.5);
    Com(d.Add(report::MakeField(u"QrDATMOV"_s, {0, 0, 20, 4}, QString(), u"DATMOV"_s, u"dd/mm/yyyy"_s)), texto);
    Com(d.Add(report::MakeField(u"QrDOCUME"_s, {21, 0, 34, 4}, QString(), u"DOCUME"_s)), texto);
    Com(d.Add(report::MakeField(u"QrNATURE"_s, {56, 0, 44, 4}, QString(), u"NATURE"_s)), texto);
    Com(d.Add(report::MakeField(u"QrQTDMOV"_s, {101, 0, 20, 4}, QString(), u"QTDMOV"_s, kQuantidade)), texto, kDireita);
    Com(d.Add(report::MakeField(u"QrSALANT"_s, {122, 0, 22, 4}, QString(), u"SALANT"_s, kQuantidade)), texto, kDireita);
    Com(d.Add(report::MakeField(u"QrSALATU"_s, {145, 0, 22, 4}, QString(), u"SALATU"_s, kQuantidade)), texto, kDireita);
    Com(d.Add(report::MakeField(u"QrVLRMOV"_s, {168, 0, 22, 4}, QString(), u"VLRMOV"_s, kValor)), texto, kDireita);

    report::Band &rod = rp.PageFooter(8);
    rod.Add(MakeLine(u"QrLinhaRod"_s, {0, 0.5, 190, 0.5}, report::LineKind::Top));
    Com(rod.Add(report::MakeLabel(u"QrPag"_s, {0, 2, 12, 5}, u"Pág.:"_s)), texto);
    Com(rod.Add(MakeSystem(u"QrPagina"_s, {12, 2, 15, 5}, report::SystemKind::PageNo)), texto);
    // Puts a point after the first character and keeps the next two: "7123" would print as 7.12.
    const QString versao = VersaoBaseSistema.left(1) + u"."_s + VersaoBaseSistema.mid(1, 2);
    Com(rod.Add(report::MakeLabel(u"QrCriado"_s, {110, 2, 80, 5},
                          u"Criado por: "_s + u"Lojara   - "_s + u"Versão "_s + versao)),
        texto, kDireita);
}

void TrelHisMov::Imprime(TDmHisMov &dados, const QDate &inicio, const QDate &fim, QWidget *owner)
{
    if (!TFuncoesImpressora::ExisteImpressoraPadrao()) {
        ExibeMensagem(u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                      "Windows."_s,
                      u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    QPrinter impressora;
    QPrintDialog dialogo(&impressora, owner);
    // Cancelling the printer dialog ends here, before any report is built.
    if (ExecModal(dialogo) != QDialog::Accepted)
        return;
    TFormRelatorio *form = nullptr;
    TDmHisMov *d = &dados;
    // The function captures the module by pointer and the dates by value. The viewer runs modally
    // within this call, so the module passed by the caller remains valid while the report uses it.
    TFRMRELATORIOS visualizador(
        owner, [d, inicio, fim] { return static_cast<TFormRelatorio *>(new TrelHisMov(*d, inicio, fim)); }, form,
        u"QuickRep1"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false,
        true, QString());
    ExecModal(visualizador);
}
