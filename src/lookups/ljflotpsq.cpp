/*
 * Two linked queries feed two grids: the upper lists the active lots of one grade item with their
 * total balance, the lower the balances of the lot under the cursor. CarregaLotes binds the item,
 * opens the lots and goes through AplicaFiltro to CarregaSaldo, which reads the key of the current
 * lot and reopens the lower query. A move of the lot cursor enters that chain at CarregaSaldo, a
 * click on the check box at AplicaFiltro. These three ways in run under Protegido, which turns a
 * failure into one message and an EAbort.
 */
#include "lookups/ljflotpsq.h"

#include "foundation/ljspliter.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Runs after Open, because it walks the fields of the result, and before RefreshColumns in both
// callers, so the grid is rebuilt from fields already locked and with VIRTUAL hidden.
void SomenteLeitura(Query &q)
{
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(true);
    if (Field *virtual_ = q.FindField(u"VIRTUAL"_s))
        virtual_->SetVisible(false);
}

}  // namespace

TfreLotes::TfreLotes(QWidget *parent) : TfreLotes(SessionConnection(), parent) {}

TfreLotes::TfreLotes(Connection &connection, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"freLotes"_s);
    lote_ = new Query(&connection, this);
    lote_->setObjectName(u"qr_Lote"_s);
    lote_->SetCachedUpdates(true);
    // SALDO adds up the balances of the lot over its TV_SLT rows, and COALESCE gives 0 to a lot
    // that has none, so the filter "SALDO > 0" can judge it like the others. A lot with 5 in one
    // row and -5 in another totals 0 and is filtered out while the box is ticked. The item's four
    // values are bound as text, hence the casts on CODCOR and CODTAM.
    lote_->SQL() << u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"_s
                 << u"       LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, LOT.NUMLOT, LOT.DATVAL, LOT.TONALI,"_s
                 << u"       LOT.TAMANH, LOT.FLGPON, VFOR.NOMCLI, VFOR.ULTNOM,"_s
                 << u"       (SELECT COALESCE(SUM(SLT.QTDEST),0) FROM TV_SLT SLT"_s
                 << u"         WHERE SLT.FILLOT = LOT.CODFIL AND SLT.SEQLOT = LOT.SEQUEN) AS SALDO"_s
                 << u"  FROM TT_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT"_s
                 << u"                                      AND IPR.CODCOR = LOT.CODCOR AND IPR.CODTAM = LOT.CODTAM"_s
                 << u"  INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR"_s
                 << u"  AND VFOR.CODCLI = LOT.CODFOR"_s
                 << u" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT"_s
                 << u"   AND IPR.CODCOR = CAST(:CODCOR AS INTEGER) AND IPR.CODTAM = CAST(:CODTAM AS INTEGER)"_s
                 << u"   and LOT.LOTATI = 'T'"_s;
    saldo_ = new Query(&connection, this);
    saldo_->setObjectName(u"qr_SaldoLote"_s);
    saldo_->SetCachedUpdates(true);
    // The test on QTDEST works row by row, not on the total: a lot with 5 and -5 shows both rows
    // here although its SALDO is 0. Negative rows stay in; only exact zeros are left out.
    saldo_->SQL() << u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, SLT.*, MUL.DESMUL"_s
                  << u"  FROM TV_SLT SLT INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL"_s
                  << u" WHERE SLT.FILLOT = :CODFIL"_s
                  << u"   AND SLT.SEQLOT = :SEQUEN"_s
                  << u"   AND SLT.QTDEST <> 0"_s
                  << u" ORDER BY SLT.CODFIL, SLT.SEQUEN"_s;

    auto *raiz = new QVBoxLayout(this);
    auto *divisor = new TljSplitter(this, alTop);
    auto *grupoLote = new QGroupBox(u"&1 - Lote"_s, this);
    auto *ll = new QVBoxLayout(grupoLote);
    gridLotes_ = new DBGrid(grupoLote);
    gridLotes_->setObjectName(u"GridLotes"_s);
    ll->addWidget(gridLotes_);
    auto *grupoSaldo = new QGroupBox(u"&2 - Saldo do Lote"_s, this);
    auto *ls = new QVBoxLayout(grupoSaldo);
    gridSaldo_ = new DBGrid(grupoSaldo);
    gridSaldo_->setObjectName(u"GridSaldo"_s);
    ls->addWidget(gridSaldo_);
    ckSaldo_ = new QCheckBox(u"Desconsiderar lotes com saldo zerado ou negativo"_s, this);
    ckSaldo_->setObjectName(u"ck_SomenteSaldoPositivo"_s);
    // Ticked before the signal is connected; the first load reads this state in AplicaFiltro.
    ckSaldo_->setChecked(true);
    raiz->addWidget(grupoLote, 1);
    raiz->addWidget(divisor);
    raiz->addWidget(grupoSaldo, 1);
    raiz->addWidget(ckSaldo_);

    for (DBGrid *g : {gridLotes_, gridSaldo_}) {
        g->SetReadOnly(true);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    gridLotes_->SetDataSet(lote_);
    gridLotes_->SetSelected({u"NUMLOT\t20\tNúmero do lote\tT"_s, u"TONALI\t20\tTonalidade\tT"_s,
                             u"TAMANH\t20\tTamanho\tT"_s, u"DATVAL\t18\tData de validade\tT"_s,
                             u"FILFOR\t4\tFilial~Fornecedor\tT"_s, u"CODFOR\t6\tCódigo~Fornecedor\tT"_s,
                             u"NOMCLI\t23\tNome/Razão Social\tT"_s, u"ULTNOM\t23\tSobrenome/Nome fantasia\tT"_s,
                             u"FLGPON\t1\tPonta de Estoque\tT"_s});
    gridLotes_->SetCheckBoxColumn(u"FLGPON"_s);
    gridSaldo_->SetDataSet(saldo_);
    gridSaldo_->SetSelected({u"CODFIL\t10\tFilial\tT"_s, u"DESMUL\t20\tSubestoque\tT"_s, u"QTDEST\t20\tSaldo\tT"_s,
                             u"RESERV\t20\tReserva\tT"_s});

    connect(lote_, &Query::scrolled, this, [this] { Protegido([this] { CarregaSaldo(); }); });
    // The clicked signal comes from the user's click, not from setChecked, so a box set by the
    // program takes effect only at the next AplicaFiltro.
    connect(ckSaldo_, &QCheckBox::clicked, this, [this] { Protegido([this] { AplicaFiltro(); }); });
}

// An EAbort passes through untouched, so when a guarded step runs inside another one the inner
// call shows the message and the outer one stays silent. Any other std::exception is shown once
// and replaced by EAbort, which stops the caller as well.
template <typename F>
void TfreLotes::Protegido(F &&passo)
{
    try {
        passo();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Não foi possível abrir a consulta. Erro: "_s + QString::fromUtf8(erro.what()), u"Erro"_s,
                      TipoMensagem::Erro);
        throw EAbort();
    }
}

void TfreLotes::CarregaLotes(const QString &filmat, const QString &codmat, const QString &codcor,
                             const QString &codtam)
{
    Protegido([&] {
        // Closed before the new values are bound, so that Open runs the statement again for this
        // item.
        lote_->Close();
        lote_->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        lote_->ParamByName(u"CODMAT"_s).SetAsString(codmat);
        lote_->ParamByName(u"CODCOR"_s).SetAsString(codcor);
        lote_->ParamByName(u"CODTAM"_s).SetAsString(codtam);
        lote_->Open();
        SomenteLeitura(*lote_);
        gridLotes_->RefreshColumns();
        AplicaFiltro();
    });
}

// Filters the lots already loaded instead of running their statement again. Unticking only
// switches the filter off. The balances are reloaded explicitly, so the lower grid is right even
// if the filter change emits no scroll.
void TfreLotes::AplicaFiltro()
{
    if (ckSaldo_->isChecked()) {
        lote_->SetFilter(u"SALDO > 0"_s);
        lote_->SetFiltered(true);
    } else {
        lote_->SetFiltered(false);
    }
    CarregaSaldo();
}

void TfreLotes::CarregaSaldo()
{
    saldo_->Close();
    // With the lots closed or empty there is no key to read, so both parameters get a null string
    // instead of a field value. The query is opened all the same, because the steps below need its
    // fields.
    const bool temLote = lote_->Active() && !lote_->IsEmpty();
    saldo_->ParamByName(u"CODFIL"_s).SetAsString(temLote ? lote_->FieldByName(u"CODFIL"_s).AsString() : QString());
    saldo_->ParamByName(u"SEQUEN"_s).SetAsString(temLote ? lote_->FieldByName(u"SEQUEN"_s).AsString() : QString());
    saldo_->Open();
    SomenteLeitura(*saldo_);
    // Formatted again after each Open. RESERV is not named in the statement and can only come
    // through SLT.*, so a field that is not found is skipped.
    for (const QString &nome : {u"QTDEST"_s, u"RESERV"_s})
        if (Field *campo = saldo_->FindField(nome))
            FormataCampoNumerico(campo, 12, 4, true, 4);
    gridSaldo_->RefreshColumns();
}
