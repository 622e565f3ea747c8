/*
 * Supplies a document's financial postings, observation, balance and inconsistency count from the
 * database. A document is named by origin, branch and sequence; the origin also picks the database
 * view, whose name goes into the SQL text because a view name can't be a bound parameter.
 * AtualizaFinanceiro comes first and commits, so that the Abre methods then read up-to-date
 * postings. Those methods leave their member query open for the caller until it is reopened or
 * Fecha closes it, while counts use short-lived local queries.
 */
#include "documents/ljdvlfin.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>

using namespace Qt::StringLiterals;

TdmVisualisaLctosFinanceiros *dmVisualisaLctosFinanceiros = nullptr;

namespace {

// A count above zero means the cheque-change accounts are required.
const QString kSqlChequeTrocoExigido = u"SELECT COUNT(*) AS QTD FROM TT_CTB WHERE CHETRO = 'T'"_s;
// A branch counts as lacking its account when even one of the three key columns is null.
const QString kSqlFiliaisSemChequeTroco = uR"(SELECT COUNT(*) AS QTD
  FROM TD_FIL
 WHERE FILATI = 'T'
   AND (FIL_CT IS NULL OR SEQ_CT IS NULL OR TIP_CT IS NULL))"_s;

// The postings of a document with their accounts, partner and the texts that describe them.
// %1 is the origin's postings view.
const QString kSqlLancamentos = uR"(SELECT FIN.ORIGEM, FIN.NUMPAR, FIN.SUBPAR, FIN.DATLAN, FIN.VLRLAN, FIN.VLRCRT, FIN.ATU_EM,
       CAST(COD_TITCTA(FIN.FILCTA, FIN.SEQCTA) AS VARCHAR(255)) AS CONTA,
       CAST(COD_TITCTA(FIN.FILCRT, FIN.SEQCRT) AS VARCHAR(255)) AS CONTRA,
       CLI.FILCLI || '/' || CLI.CODCLI AS CODCLI,
       CASE WHEN FIN.ORIGEM = 'DOP' AND FIN.FILCLI = CFG.VC_FILCLI THEN 'DIVERSOS' ELSE CLI.NOMCLI END AS NOMCLI,
       CASE WHEN FIN.ORIGEM = 'DOP' AND FIN.CODCLI = CFG.VC_CODCLI THEN 'DIVERSOS' ELSE CLI.ULTNOM END AS ULTNOM,
       ESTRUTURADECONTAS(FIN.FILCTA, FIN.SEQCTA) AS EST_CONTA,
       ESTRUTURADECONTAS(FIN.FILCRT, FIN.SEQCRT) AS EST_CONTRA,
       COMPLEMENTODADOSFINANCEIROS(FIN.ORIGEM, FIN.CODFIL, FIN.SEQUEN, FIN.NUMPAR, FIN.SUBPAR, 3) AS DOCUME,
       CAST(CASE FIN.ORIGEM
              WHEN 'REC' THEN 'Recebimentos'
              WHEN 'CCC' THEN 'Conta Corrente'
              WHEN 'CHR' THEN 'Cheques'
              WHEN 'FIN' THEN 'Financeira ' || CASE WHEN FIN.TIPCTA = 'N' THEN 'Numeraria' ELSE 'Gerencial' END
              WHEN 'PTR' THEN 'Títulos a Receber'
              WHEN 'COM' THEN 'Compras'
              WHEN 'DOP' THEN 'Documentos'
              WHEN 'PAG' THEN 'Pagamentos'
              WHEN 'TEF' THEN 'Cartão'
            END AS VARCHAR(20)) AS TIPLAN,
       COALESCE(FIN.ORIGEM, '') || '-' || COALESCE(FIN.CODFIL, '') || '-' || COALESCE(FIN.SEQUEN, '') || '-'
       || COALESCE(FIN.NUMPAR, '') || '-' || COALESCE(FIN.SUBPAR, '') AS CODINT
  FROM TT_CFG CFG
 CROSS JOIN %1 FIN
 INNER JOIN TT_CTA CTA ON CTA.CODFIL = FIN.FILCTA AND CTA.SEQUEN = FIN.SEQCTA AND CTA.TIPCTA = FIN.TIPCTA
 INNER JOIN TT_CTA CRT ON CRT.CODFIL = FIN.FILCRT AND CRT.SEQUEN = FIN.SEQCRT AND CRT.TIPCTA = FIN.TIPCRT
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = FIN.FILCLI AND CLI.CODCLI = FIN.CODCLI
 WHERE FIN.FLGFLX = 'R'
   AND FIN.CODFIL = :CODFIL
   AND FIN.SEQUEN = :SEQUEN
 ORDER BY FIN.NUMPAR, FIN.SUBPAR, FIN.DATLAN)"_s;

// AbreObservacao appends further AND conditions to this text, so it has to end inside the WHERE
// clause, with no ORDER BY after it.
const QString kSqlObservacao = uR"(SELECT ComplementoDadosFinanceiros(:ORIGEM, CODFIL, SEQUEN, NUMPAR, SUBPAR, 1) AS OBSERV
  FROM %1
 WHERE CODFIL = :CODFIL
   AND SEQUEN = :SEQUEN)"_s;

// The balance per account: each posting debits its account and credits its counter-account
// (between two cash accounts the credit goes in with the opposite sign); an account whose two
// columns cancel out is left out.
const QString kSqlSaldo = uR"(SELECT CONTA,
       CASE WHEN SUM(PARA) <> 0 THEN 0 ELSE SUM(DE) END AS LANCAMENTO,
       CASE WHEN SUM(PARA) <> 0 THEN SUM(PARA) + SUM(DE) ELSE 0 END AS CONTRALANCAMENTO
  FROM (SELECT CAST(COD_TITCTA(FIN.FILCTA, FIN.SEQCTA) AS VARCHAR(255)) AS CONTA, FIN.VLRLAN AS DE, 0 AS PARA,
               FIN.DATLAN
          FROM %1 FIN
         WHERE FIN.FLGFLX = 'R' AND FIN.CODFIL = :CODFIL AND FIN.SEQUEN = :SEQUEN
        UNION ALL
        SELECT CAST(COD_TITCTA(FIN.FILCRT, FIN.SEQCRT) AS VARCHAR(255)) AS CONTA, 0 AS DE,
               CASE WHEN FIN.TIPCTA = 'N' AND FIN.TIPCRT = 'N' THEN -FIN.VLRLAN ELSE FIN.VLRLAN END AS PARA,
               FIN.DATLAN
          FROM %1 FIN
         WHERE FIN.FLGFLX = 'R' AND FIN.CODFIL = :CODFIL AND FIN.SEQUEN = :SEQUEN) MOV
 GROUP BY CONTA
HAVING CASE WHEN SUM(PARA) <> 0 THEN 0 ELSE SUM(DE) END
       - CASE WHEN SUM(PARA) <> 0 THEN SUM(PARA) + SUM(DE) ELSE 0 END <> 0
 ORDER BY MIN(DATLAN), CONTA)"_s;

// Here the origin is an ordinary bound value, not part of a view name, so this text is used
// without VisaoLancamentos.
const QString kSqlInconsistencias = uR"(SELECT COUNT(*) AS QTD
  FROM TL_FIN
 WHERE ORIGEM = :ORIGEM
   AND FILORI = :FILORI
   AND SEQORI = :SEQORI
   AND FLGEST = 'I')"_s;

// The postings view of an origin ("TV_RFIN_" + the origin's code, letters and digits only).
QString VisaoLancamentos(const QString &origem)
{
    static const QRegularExpression codigo(u"^[A-Za-z0-9]+$"_s);
    // The name is spliced into SQL, so anything but letters and digits raises; the pattern needs
    // at least one character, so a blank origin raises too. An origin of " rec " passes and gives
    // TV_RFIN_REC.
    if (!codigo.match(origem.trimmed()).hasMatch())
        throw EDatabaseError(u"Origem de lançamentos financeiros inválida: "_s + origem);
    return u"TV_RFIN_"_s + origem.trimmed().toUpper();
}

// Expects SQL that returns one row with a QTD column. Closing the query afterwards lets the caller
// put another text in the same object, as ContasChequeTrocoInformadas does.
int Conta(Query &q)
{
    q.Open();
    const int n = q.FieldByName(u"QTD"_s).AsInteger();
    q.Close();
    return n;
}

// Called once the query is open, with value columns from that query's own SELECT list; a renamed
// column has to be renamed in the call too.
void Formata(Query &q, std::initializer_list<const char *> campos)
{
    for (const char *campo : campos)
        FormataCampoNumerico(q.FindField(QLatin1String(campo)), 14, 4, true, 0);
}

} // namespace

TdmVisualisaLctosFinanceiros::TdmVisualisaLctosFinanceiros(QObject *owner)
    : TdmVisualisaLctosFinanceiros(SharedDatabase(), owner)
{
}

// Only a pointer to the connection is kept, so the connection must outlive this object.
TdmVisualisaLctosFinanceiros::TdmVisualisaLctosFinanceiros(Connection &conexao, QObject *owner)
    : QObject(owner), conexao_(&conexao)
{
    setObjectName(u"dmVisualisaLctosFinanceiros"_s);
    qrLancamentos = new Query(conexao_, this);
    qrLancamentos->setObjectName(u"qrLancamentos"_s);
    qrObservacao = new Query(conexao_, this);
    qrObservacao->setObjectName(u"qrObservacao"_s);
    qrSaldo = new Query(conexao_, this);
    qrSaldo->setObjectName(u"qrSaldo"_s);
    // The first instance takes the global pointer and later ones leave it alone. The destructor
    // clears it only for the instance that holds it, so destroying a second instance doesn't
    // disturb the first.
    if (!dmVisualisaLctosFinanceiros)
        dmVisualisaLctosFinanceiros = this;
}

TdmVisualisaLctosFinanceiros::~TdmVisualisaLctosFinanceiros()
{
    if (dmVisualisaLctosFinanceiros == this)
        dmVisualisaLctosFinanceiros = nullptr;
}

bool TdmVisualisaLctosFinanceiros::ContasChequeTrocoInformadas()
{
    try {
        Query q(conexao_);
        q.SQL().SetText(kSqlChequeTrocoExigido);
        // With no TT_CTB row asking for the account, the branches aren't looked at.
        if (Conta(q) == 0)
            return true;
        q.SQL().SetText(kSqlFiliaisSemChequeTroco);
        return Conta(q) == 0;
    } catch (const Exception &erro) {
        ExibeMensagem(u"Erro verificando contas de cheque-troco. Erro: "_s + erro.Message(), u"Aviso"_s,
                      TipoMensagem::Erro);
        return true;
    }
}

void TdmVisualisaLctosFinanceiros::AtualizaFinanceiro(const QString &origem, const QString &filial,
                                                      const QString &sequencia)
{
    UnitOfWork atualizacao(*conexao_);
    Query q(conexao_);
    // The arguments are quoted as literals inside an expression: origin REC, branch 01 and
    // sequence 123 give AtualizaFinanceiro('REC', '01', '123').
    q.SQL().SetText(SQLAvaliaExpressao(u"AtualizaFinanceiro("_s + QuotedStr(origem) + u", "_s + QuotedStr(filial)
                                       + u", "_s + QuotedStr(sequencia) + u")"_s));
    // Opening the query is what runs the database function; its result is not read.
    q.Open();
    q.Close();
    atualizacao.Commit();
}

bool TdmVisualisaLctosFinanceiros::AbreLancamentos(const QString &origem, const QString &filial,
                                                   const QString &sequencia)
{
    // Closed before the origin is checked, so an invalid origin raises with the previous
    // document's postings already gone.
    qrLancamentos->Close();
    qrLancamentos->SQL().SetText(kSqlLancamentos.arg(VisaoLancamentos(origem)));
    qrLancamentos->ParamByName(u"CODFIL"_s).SetAsString(filial);
    qrLancamentos->ParamByName(u"SEQUEN"_s).SetAsString(sequencia);
    qrLancamentos->Open();
    // False leaves the query closed, so the caller has no empty result to deal with. The inner
    // joins also drop a posting with no matching account, counter-account or partner, which can
    // make the result empty as well.
    if (qrLancamentos->IsEmpty()) {
        qrLancamentos->Close();
        return false;
    }
    Formata(*qrLancamentos, {"VLRLAN", "VLRCRT"});
    return true;
}

void TdmVisualisaLctosFinanceiros::AbreObservacao(const QString &origem, const QString &filial,
                                                  const QString &sequencia, const QString &parcela,
                                                  const QString &subParcela)
{
    // The origin is checked before the query is touched, so an invalid one raises and leaves the
    // earlier observation open.
    QString sql = kSqlObservacao.arg(VisaoLancamentos(origem));
    if (!parcela.isEmpty())
        sql += u"\n   AND NUMPAR = :NUMPAR"_s;
    if (!subParcela.isEmpty())
        sql += u"\n   AND SUBPAR = :SUBPAR"_s;
    qrObservacao->Close();
    qrObservacao->SQL().SetText(sql);
    qrObservacao->ParamByName(u"ORIGEM"_s).SetAsString(origem);
    qrObservacao->ParamByName(u"CODFIL"_s).SetAsString(filial);
    qrObservacao->ParamByName(u"SEQUEN"_s).SetAsString(sequencia);
    // These tests must mirror the ones that built the text: a parameter exists only when its
    // condition was appended.
    if (!parcela.isEmpty())
        qrObservacao->ParamByName(u"NUMPAR"_s).SetAsString(parcela);
    if (!subParcela.isEmpty())
        qrObservacao->ParamByName(u"SUBPAR"_s).SetAsString(subParcela);
    // Left open even with no rows, unlike AbreLancamentos.
    qrObservacao->Open();
}

// Adds up the two columns of the per-account balance. A posting of 100 between different accounts
// gives totals of 100 and 100, but 100 and -100 when both are cash accounts (type N). An account
// with 100 of its own and -40 as a cash counter-account shows 0 and 60.
void TdmVisualisaLctosFinanceiros::AbreSaldo(const QString &origem, const QString &filial,
                                             const QString &sequencia, double &lancamento,
                                             double &contraLancamento)
{
    qrSaldo->Close();
    // The view name appears twice in the text, and one arg() call replaces both occurrences of %1.
    qrSaldo->SQL().SetText(kSqlSaldo.arg(VisaoLancamentos(origem)));
    qrSaldo->ParamByName(u"CODFIL"_s).SetAsString(filial);
    qrSaldo->ParamByName(u"SEQUEN"_s).SetAsString(sequencia);
    qrSaldo->Open();
    Formata(*qrSaldo, {"LANCAMENTO", "CONTRALANCAMENTO"});
    // Set before the loop, so a document without postings returns zeros and not the caller's old
    // values.
    lancamento = contraLancamento = 0;
    for (qrSaldo->First(); !qrSaldo->Eof(); qrSaldo->Next()) {
        lancamento += qrSaldo->FieldByName(u"LANCAMENTO"_s).AsFloat();
        contraLancamento += qrSaldo->FieldByName(u"CONTRALANCAMENTO"_s).AsFloat();
    }
    // The summing loop ends past the last row; going back lets the caller read from the first
    // account.
    qrSaldo->First();
}

int TdmVisualisaLctosFinanceiros::Inconsistencias(const QString &origem, const QString &filial,
                                                  const QString &sequencia)
{
    // A local query, so the three open results are left as they are.
    Query q(conexao_);
    q.SQL().SetText(kSqlInconsistencias);
    q.ParamByName(u"ORIGEM"_s).SetAsString(origem);
    q.ParamByName(u"FILORI"_s).SetAsString(filial);
    q.ParamByName(u"SEQORI"_s).SetAsString(sequencia);
    return Conta(q);
}

// Not final: the Abre methods set text and parameters anew, so they can be called again
// afterwards.
void TdmVisualisaLctosFinanceiros::Fecha()
{
    for (Query *q : {qrLancamentos, qrSaldo, qrObservacao})
        q->Close();
}
