/*
 * Fills the delivery address and the batch of the current grid row and keeps the fields that
 * depend on them in step. An address choice runs from the filter set before the list opens to the
 * copy of the chosen key when it closes; at the save that key is compared with the old one and
 * written to the DAV item. A batch choice runs through the replaceable lookup into the row and
 * then through the balance check, which may clear the batch again. Both datasets are held by
 * reference and must outlive the object.
 */
#include "logistics/ljuendlot.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "lookups/ljflclot.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Detaches the grid's change handler while the program sets fields; attaches it again when it
// leaves, also on an exception.
class Desligada {
public:
    explicit Desligada(const std::function<void(bool)> &liga) : liga_(liga)
    {
        if (liga_)
            liga_(false);
    }
    ~Desligada()
    {
        if (liga_)
            liga_(true);
    }

private:
    // A reference, not a copy: the function must outlive the guard, because the destructor calls
    // it again. Guards do not count, so the exit of an inner one would already attach the handler
    // for the outer one.
    const std::function<void(bool)> &liga_;
};

// The supplier fields that come with a batch. They are unlocked only while the program fills them,
// and LimpaLote treats LOT_QTDEST in the same way.
const QStringList kCamposFornecedor{u"LOT_CODFOR"_s, u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s};

} // namespace

TEnderecoLoteEntregaFutura::TEnderecoLoteEntregaFutura(Query &grade, Query &enderecos)
    : grade_(grade), enderecos_(enderecos)
{
    LocalizaLote = [](QString &fillot, QString &seqlot, QString &filfor, QString &codfor, QString &nomfor,
                      QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                      QString &codtam, QString &flgpon) {
        // Checked at the call, not at construction, so this object can be built before the shared
        // lookup exists.
        if (!frmAchaLot)
            throw Exception(u"A pesquisa de lotes não está disponível."_s);
        frmAchaLot->PermiteLoteInativo = false;
        return frmAchaLot->LocalizaLotePonta(fillot, seqlot, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot,
                                             codcor, codtam, flgpon, true);
    };
}

void TEnderecoLoteEntregaFutura::ligaGrade(bool ligado)
{
    if (LigaAlteracaoGrade)
        LigaAlteracaoGrade(ligado);
}

void TEnderecoLoteEntregaFutura::atribui(const QString &campo, const QVariant &valor)
{
    if (!grade_.Editing())
        grade_.Edit();
    // the screen leaves these fields read-only for the user; the program sets them
    grade_.FieldByName(campo).SetValueOverReadOnly(valor);
}

// --- address

void TEnderecoLoteEntregaFutura::cb_EndBeforeDropDown()
{
    // the keys as stored, quoted
    enderecos_.SetFilter(u" FILCLI = "_s + QuotedStr(grade_.FieldByName(u"FILCLI"_s).AsString()) + u"  AND CODCLI = "_s +
                         QuotedStr(grade_.FieldByName(u"CODCLI"_s).AsString()) + u' ');
    // The filter stays on only while the list is open; cb_EndCloseUp takes it off again.
    enderecos_.SetFiltered(true);
}

void TEnderecoLoteEntregaFutura::cb_EndCloseUp(const QString &textoEditor)
{
    // With blank text or an empty list the row keeps its key. The copy comes before the filter is
    // lifted, since lifting it can move the list off the chosen address.
    if (!textoEditor.trimmed().isEmpty() && !enderecos_.IsEmpty()) {
        atribui(u"FILEND"_s, enderecos_.FieldByName(u"CODFIL"_s).Value());
        atribui(u"NUMEND"_s, enderecos_.FieldByName(u"NUMEND"_s).Value());
    }
    enderecos_.SetFiltered(false);
    enderecos_.SetFilter(QString());
}

void TEnderecoLoteEntregaFutura::EnderecoApagado()
{
    if (!grade_.FieldByName(u"ENDERECO"_s).AsString().trimmed().isEmpty())
        return;
    atribui(u"FILEND"_s, QVariant());
    atribui(u"NUMEND"_s, QVariant());
}

void TEnderecoLoteEntregaFutura::AlteraEnderecoEntrega(Connection &conexao)
{
    const QString filend = grade_.FieldByName(u"FILEND"_s).AsString(), numend = grade_.FieldByName(u"NUMEND"_s).AsString();
    if (filend == grade_.FieldByName(u"OLD_FILEND"_s).AsString() && numend == grade_.FieldByName(u"OLD_NUMEND"_s).AsString())
        return;
    try {
        Query q(&conexao);
        // A blank half of the key is written as null, and the number goes through toInt, so "012"
        // is stored as 12. Each line fills its own %1, so a percent sign in one value cannot be
        // taken for the placeholder of another.
        q.SQL().Assign({
            u"UPDATE TT_IOR"_s,
            u"SET FILEND = %1,"_s.arg(filend.trimmed().isEmpty() ? u"null"_s : QuotedStr(filend)),
            u"NUMEND = %1"_s.arg(numend.trimmed().isEmpty() ? u"null"_s : QString::number(numend.trimmed().toInt())),
            u"WHERE CODFIL = %1"_s.arg(QuotedStr(grade_.FieldByName(u"IOR_CODFIL"_s).AsString())),
            u"AND TIPPED = %1"_s.arg(QuotedStr(grade_.FieldByName(u"IOR_TIPPED"_s).AsString())),
            u"AND NUMPED = %1"_s.arg(QuotedStr(grade_.FieldByName(u"IOR_NUMPED"_s).AsString())),
            u"AND NUMITE = %1"_s.arg(grade_.FieldByName(u"IOR_NUMITE"_s).AsInteger()),
        });
        q.ExecSQL();
    } catch (const Exception &e) {
        const QString contexto = u"Erro ao alterar endereço de entrega!\r\n"_s;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        // The database error form is used only for database errors and only when it exists;
        // otherwise the plain message carries the same context.
        if (formulario && dynamic_cast<const EDatabaseError *>(&e))
            formulario->TrataExcecao(nullptr, e, contexto);
        else
            ExibeMensagem(contexto + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        // The bare throw passes on the original exception object with its own type, where "throw
        // e" would cut it down to Exception.
        throw;
    }
}

// --- batch

void TEnderecoLoteEntregaFutura::LimpaLote()
{
    Desligada desligada(LigaAlteracaoGrade);
    if (!grade_.Editing())
        grade_.Edit();
    // The balance goes together with the supplier, as it would otherwise still show the stock of
    // the removed batch.
    const QStringList campos = kCamposFornecedor + QStringList{u"LOT_QTDEST"_s};
    for (const QString &c : campos)
        grade_.FieldByName(c).SetReadOnly(false);
    for (const QString &c : QStringList{u"FILLOT"_s, u"SEQLOT"_s} + campos)
        grade_.FieldByName(c).SetValueOverReadOnly(QVariant());
    for (const QString &c : campos)
        grade_.FieldByName(c).SetReadOnly(true);
    grade_.FieldByName(u"NUMLOT"_s).SetValueOverReadOnly(QVariant());
    grade_.FieldByName(u"FLGPON"_s).SetValueOverReadOnly(QVariant());
}

void TEnderecoLoteEntregaFutura::db_NUMLOTCustomDlg(bool porBotao)
{
    // type "7" never carries a batch
    if (grade_.FieldByName(u"TIPENT"_s).AsString() == u"7"_s)
        return;
    // erasing the number removes the batch
    if (!porBotao && grade_.FieldByName(u"NUMLOT"_s).AsString().trimmed().isEmpty() &&
        !grade_.FieldByName(u"FILLOT"_s).AsString().trimmed().isEmpty()) {
        // A filled FILLOT tells a number just erased from a row that had no batch; the latter goes
        // on to the lookup with a blank number.
        LimpaLote();
        return;
    }
    QString filmat = grade_.FieldByName(u"FILMAT"_s).AsString(), codmat = grade_.FieldByName(u"CODMAT"_s).AsString(),
            codcor = grade_.FieldByName(u"CODCOR"_s).AsString(), codtam = grade_.FieldByName(u"CODTAM"_s).AsString(),
            numlot = porBotao ? QString() : grade_.FieldByName(u"NUMLOT"_s).AsString(),
            flgpon = grade_.FieldByName(u"FLGPON"_s).AsString();
    QString fillot, seqlot, filfor, codfor, nomfor, ultnom;
    // The row's keys go in as local copies, so what the lookup changes reaches the row only
    // through the assignments below. The returned flag is not used: numlot alone decides what
    // follows.
    LocalizaLote(fillot, seqlot, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon);
    // A blank number coming back means no batch, and a batch the row already had is cleared too.
    if (numlot.trimmed().isEmpty()) {
        LimpaLote();
        return;
    }
    if (!grade_.Editing())
        grade_.Edit();
    for (const QString &c : kCamposFornecedor)
        grade_.FieldByName(c).SetReadOnly(false);
    grade_.FieldByName(u"FILLOT"_s).SetValueOverReadOnly(fillot);
    grade_.FieldByName(u"SEQLOT"_s).SetValueOverReadOnly(seqlot);
    grade_.FieldByName(u"LOT_CODFOR"_s).SetValue(codfor);
    grade_.FieldByName(u"LOT_NOMFOR"_s).SetValue(nomfor);
    grade_.FieldByName(u"LOT_ULTNOM"_s).SetValue(ultnom);
    {
        // The block ends the guard before the balance check, so VerificaSaldoLote runs with the
        // handler attached.
        Desligada desligada(LigaAlteracaoGrade);
        grade_.FieldByName(u"NUMLOT"_s).SetValueOverReadOnly(numlot);
        grade_.FieldByName(u"FLGPON"_s).SetValueOverReadOnly(flgpon);
    }
    for (const QString &c : kCamposFornecedor)
        grade_.FieldByName(c).SetReadOnly(true);
    // Must come last, because the check reads NUMLOT, FILLOT and SEQLOT back from the row.
    VerificaSaldoLote();
}

// Shows the balance in LOT_QTDEST and returns it. With QTDITE 10 and a balance of 4 the user is
// asked: on Yes the field shows 4; on another answer the batch is cleared, yet 4 is still
// returned, so the result does not tell a caller about the refusal.
double TEnderecoLoteEntregaFutura::VerificaSaldoLote()
{
    auto mostra = [this](double saldo) {
        if (!grade_.Editing())
            grade_.Edit();
        Field &qtdest = grade_.FieldByName(u"LOT_QTDEST"_s);
        qtdest.SetReadOnly(false);
        qtdest.SetValue(saldo);
        qtdest.SetReadOnly(true);
        return saldo;
    };
    // without a batch, or for a product that does not validate stock, the balance is 0
    if (grade_.FieldByName(u"NUMLOT"_s).AsString().trimmed().isEmpty() ||
        grade_.FieldByName(u"VALEST"_s).AsString() != u"T"_s ||
        grade_.FieldByName(u"FILLOT"_s).AsString().trimmed().isEmpty() ||
        grade_.FieldByName(u"SEQLOT"_s).AsString().trimmed().isEmpty())
        return mostra(0);
    const QString filres = grade_.FieldByName(u"FILRES"_s).AsString();
    // Without a reserve branch no stock is read: the batch stays in the row with balance 0 and the
    // question about the quantity is not asked.
    if (filres.trimmed().isEmpty()) {
        ExibeMensagem(u"É necessário escolher a filial de reserva para realizar o cálculo do estoque."_s, u"Aviso"_s,
                      TipoMensagem::Informacao);
        return mostra(0);
    }
    const int codmul = grade_.FieldByName(u"CODMUL"_s).AsInteger();
    const double saldo = SaldoLote(ConexaoSaldo ? *ConexaoSaldo : SessionConnection(), filres,
                                   grade_.FieldByName(u"FILLOT"_s).AsString(),
                                   grade_.FieldByName(u"SEQLOT"_s).AsString(), codmul);
    // A balance equal to the quantity passes without a question.
    if (saldo < grade_.FieldByName(u"QTDITE"_s).AsFloat()) {
        const QString pergunta =
            codmul != 0 ? u"Não existe estoque suficiente para esta quantidade neste lote em "_s +
                              grade_.FieldByName(u"DESMUL"_s).AsString() + u". Continuar?"_s
                        : u"Não existe estoque suficiente para esta quantidade neste lote. Continuar?"_s;
        if (ExibeMensagem(pergunta, u"Confirmação"_s, TipoMensagem::Pergunta) != mb::IDYES) {
            LimpaLote();
            return saldo;
        }
    }
    return mostra(saldo);
}
