/*
 * Brings one document's financial postings up to date and shows them in a modal dialog. The
 * constructor ties the edits, both grids and the observation text to queries of the data module,
 * so the widgets follow what those queries hold. ExibeLancamentos then runs the sequence: update,
 * postings, observation, balance, inconsistency count, modal display. A failed update does not
 * stop the rest, while a failed read closes the queries and ends without the dialog.
 */
#include "documents/ljfvlfin.h"
#include "ui_ljfvlfin.h"

#include "documents/ljdvlfin.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmVisualisaLctosFinanceiros *frmVisualisaLctosFinanceiros = nullptr;

namespace {

// Joins a grid column's parts with tabs: Coluna("CONTA", 40, "Conta") gives CONTA, 40, Conta and
// T; a group such as "Valores" is appended as a fifth part.
QString Coluna(const char *campo, int largura, const char *titulo, const char *grupo = nullptr)
{
    QString c = QLatin1String(campo) + u'\t' + QString::number(largura) + u'\t' + QString::fromUtf8(titulo) + u"\tT"_s;
    if (grupo)
        c += u'\t' + QString::fromUtf8(grupo);
    return c;
}

const QString kFormatoTotal = u"#,##0.0000"_s;

} // namespace

// An existing data module is shared with the rest of the program; one created here gets this
// dialog as its parent.
TfrmVisualisaLctosFinanceiros::TfrmVisualisaLctosFinanceiros(QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmVisualisaLctosFinanceiros),
      dm_(dmVisualisaLctosFinanceiros ? dmVisualisaLctosFinanceiros : new TdmVisualisaLctosFinanceiros(this))
{
    ui->setupUi(this);
    // The first window built registers itself; a later one leaves the pointer alone.
    if (!frmVisualisaLctosFinanceiros)
        frmVisualisaLctosFinanceiros = this;
    ui->splLancamentos->SetAlign(alBottom);
    for (QLabel *marca : {ui->lbLancamento, ui->lbInconsistente}) {
        QFont fonte = marca->font();
        fonte.setBold(true);
        marca->setFont(fonte);
        QPalette p = marca->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        marca->setPalette(p);
    }
    // The widgets' object names double as field names of qrLancamentos, so renaming one in the
    // form breaks its binding.
    for (DBEdit *e : {ui->DOCUME, ui->TIPLAN, ui->CODINT, ui->CODCLI, ui->NOMCLI, ui->ULTNOM, ui->EST_CONTA,
                      ui->EST_CONTRA})
        e->SetDataField(dm_->qrLancamentos, e->objectName());
    ui->dbgLancamentos->SetDataSet(dm_->qrLancamentos);
    ui->dbgLancamentos->SetSelected({Coluna("CONTA", 30, "Conta de Lançamento"), Coluna("CONTRA", 30, "Conta de Contrapartida"),
                                     Coluna("NUMPAR", 6, "Parcela"), Coluna("SUBPAR", 10, "Sub-parcela"),
                                     Coluna("DATLAN", 16, "Data do~Lançamento"), Coluna("VLRLAN", 14, "Valor do~Lançamento"),
                                     Coluna("ATU_EM", 16, "Data da~Atualização")});
    ui->dbgSaldo->SetDataSet(dm_->qrSaldo);
    ui->dbgSaldo->SetSelected({Coluna("CONTA", 40, "Conta"), Coluna("LANCAMENTO", 16, "Lançamento", "Valores"),
                               Coluna("CONTRALANCAMENTO", 16, "Contra~Lançamento", "Valores")});
    for (DBGrid *g : {ui->dbgLancamentos, ui->dbgSaldo}) {
        g->SetReadOnly(true);
        g->SetTitleLines(2);
        g->SetAllowInsert(false);
        g->SetAllowDelete(false);
        connect(g->DataSet(), &Query::opened, g, [g] { g->RefreshColumns(); });
    }
    // A closed or empty query gives a blank text, so the observation of the previous document does
    // not linger.
    auto observacao = [this] {
        Query *q = dm_->qrObservacao;
        const QString texto = q->Active() && !q->IsEmpty() ? q->FieldByName(u"OBSERV"_s).AsString() : QString();
        ui->OBSERV->setPlainText(ConverteRTFTexto(texto).replace(u"\r\n"_s, u"\n"_s).trimmed());
    };
    // Opening loads the text, closing clears it and scrolling follows the current row.
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled})
        connect(dm_->qrObservacao, sinal, this, observacao);
}

TfrmVisualisaLctosFinanceiros::~TfrmVisualisaLctosFinanceiros()
{
    // Compared first, so that destroying a second window does not clear the pointer to the
    // registered one.
    if (frmVisualisaLctosFinanceiros == this)
        frmVisualisaLctosFinanceiros = nullptr;
    delete ui;
}

// parcela and subParcela serve only the observation; the other reads take the whole document by
// origem, filial and sequencia.
void TfrmVisualisaLctosFinanceiros::ExibeLancamentos(const QString &origem, const QString &filial,
                                                     const QString &sequencia, const QString &parcela,
                                                     const QString &subParcela)
{
    // The update never keeps the postings from showing: after its message they show as they are.
    if (dm_->ContasChequeTrocoInformadas()) {
        // This try is separate from the one around the reads, so an error here ends in a message
        // and the reads still run.
        try {
            dm_->AtualizaFinanceiro(origem, filial, sequencia);
        } catch (const Exception &erro) {
            ExibeMensagem(u"Erro atualizando financeiro. Erro: "_s + erro.Message(), u"Aviso"_s, TipoMensagem::Erro);
        }
    } else {
        ExibeMensagem(u"Conta de cheque-troco não informada para alguma filial.\r\nVerifique no LJConfig em: Outros > "
                      "Filiais > Contas > Outros\r\nNão será feito a Atualização Financeira"_s,
                      u"Aviso"_s, TipoMensagem::Erro);
    }
    try {
        if (!dm_->AbreLancamentos(origem, filial, sequencia)) {
            ExibeMensagem(u"Este documento não possui lançamento financeiro! Verifique!"_s, u"Atenção"_s,
                          TipoMensagem::Aviso);
            return;
        }
        dm_->AbreObservacao(origem, filial, sequencia, parcela, subParcela);
        double lancamento = 0, contraLancamento = 0;
        dm_->AbreSaldo(origem, filial, sequencia, lancamento, contraLancamento);
        ui->lbTotalLancamento->setText(FormatFloat(kFormatoTotal, lancamento));
        ui->lbTotalContraLancamento->setText(FormatFloat(kFormatoTotal, contraLancamento));
        // Set both ways on each call, because the same window serves one document after another.
        const bool inconsistente = dm_->Inconsistencias(origem, filial, sequencia) > 0;
        ui->lbLancamento->setVisible(inconsistente);
        ui->lbInconsistente->setVisible(inconsistente);
    } catch (const Exception &erro) {
        // The failure may come after some queries were opened, so they are closed before the
        // message.
        dm_->Fecha();
        ExibeMensagem(erro.Message(), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    // The window is reused, so it would otherwise open on the page last looked at.
    ui->pgLancamentos->setCurrentIndex(0);
    ExecModal(*this);
    dm_->Fecha();
}

// QDialog's accept and reject both end here. ExibeLancamentos calls Fecha again after the modal
// run, so Fecha has to bear a second call.
void TfrmVisualisaLctosFinanceiros::done(int resultado)
{
    dm_->Fecha();
    QDialog::done(resultado);
}
