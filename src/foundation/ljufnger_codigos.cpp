/*
 * Hands out record codes and supplies server time, month arithmetic and temporary files. A
 * sequential code comes from a counter row in TT_COD, one per branch and table, which is advanced
 * optimistically, checked against the target table and corrected from that table's largest code
 * when it lags behind. The other kind of code is computed wholly by a database function. The date
 * and file helpers share no state with the code generation.
 */
#include "foundation/ljufnger_codigos.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljusqlad.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/folders.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QString>
#include <memory>
#include <optional>

namespace {

// Correcting a counter costs an attempt of its own, as does a lost race, so a limit of 1 could
// never hand out the first code of a new counter.
constexpr int kTentativas = 5;

// Right-aligns with spaces: 42 at width 6 becomes four spaces and "42". Codes aligned this way
// sort as text in numeric order. A number longer than the width is not cut.
QString padCode(double code, int width)
{
    return QString::number(qint64(code)).rightJustified(width, QLatin1Char(' '));
}

// The largest code of the branch in the target table, as a number (0 for none).
double largestCode(Query &check, const QString &table, const QString &branchColumn,
                   const QString &codeColumn, const QString &branch, int width)
{
    const QString upper = table.toUpper();
    const QString col = AjustaNomeBanco(codeColumn);
    TSqlAdd sql(check);
    // These codes are compared by absolute value and padded with zeros, since as plain text '9'
    // would be greater than '12'. At width 6, -12 and 9 become 000012 and 000009, and the result
    // is 12.
    if (upper == QLatin1String("TT_OPE") || upper == QLatin1String("TT_LID")) {
        // The code read as a number on PostgreSQL, which does not convert text implicitly.
        const QString numero = TipoBanco() == 1
                                   ? QString(QStringLiteral("CAST(ABS(CAST(") + col + QStringLiteral(" AS NUMERIC)) AS VARCHAR)"))
                                   : QString(QStringLiteral("ABS(") + col + QLatin1Char(')'));
        sql.Add(QStringLiteral("SELECT COALESCE(MAX(LPAD(") + numero + QLatin1Char(',') + QString::number(width)
                + QStringLiteral(",'0')),'0') AS MAIOR "));
    } else if (upper == QLatin1String("TT_TPR")) {
        // The column is treated as a number here, so the substitute for an empty branch must be
        // the number 0, not the text '0' used in the other cases.
        sql.Add(QStringLiteral("SELECT COALESCE(MAX(") + col + QStringLiteral("),0) AS MAIOR "));
    } else {
        // A text maximum equals the numeric one only while the codes are right-aligned as padCode
        // writes them.
        sql.Add(QStringLiteral("SELECT COALESCE(MAX(") + col + QStringLiteral("),'0') AS MAIOR "));
    }
    sql.Add(QStringLiteral("  FROM ") + table);
    sql.Add(QStringLiteral(" WHERE ") + AjustaNomeBanco(branchColumn) + QStringLiteral(" = :FIL"));
    check.ParamByName(QStringLiteral("FIL")).SetAsString(branch);
    check.Open();
    const QString text = check.FieldByName(QStringLiteral("MAIOR")).AsString().trimmed();
    // Closed at once because the same query object is given new SQL by the next check or the next
    // call.
    check.Close();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A stored code that is not a number raises an error instead of counting as 0, which would set
    // the counter back to the start.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um código numérico válido em %2").arg(text, table));
    return value;
}

Param *paramLike(Query &q, const QString &name)
{
    return q.FindParam(name);
}

} // namespace

double GeraProximoCodigo(bool usaTransacaoPropria, const QString &tabela, const QString &descricao,
                         Query &dataSet, const QString &campoFilial, const QString &campoCodigo,
                         const QString &filial, int tamanho, bool mostraErro, const QString &tabelaFisica)
{
    // Without a physical name the table is derived from the short one: "VEN" gives TT_VEN. The
    // counter row is still keyed by the short name in both cases.
    const QString alvo = AjustaNomeBanco(tabelaFisica.trimmed().isEmpty() ? QStringLiteral("TT_") + tabela
                                                                          : tabelaFisica);
    Connection *conn = dataSet.GetConnection();
    if (!conn)
        throw EDatabaseError(QStringLiteral("Conjunto de dados sem conexão"));
    // An own transaction cannot be started inside an open one. The -1 is returned without a
    // message, even with mostraErro, and leaves dataSet untouched.
    if (usaTransacaoPropria && conn->InTransaction())
        return -1;

    Query contador(conn);
    contador.SQL() << QStringLiteral("SELECT * FROM ") + AjustaNomeBanco(QStringLiteral("TT_COD")) + QLatin1Char(' ')
                   << QStringLiteral(" WHERE ") + AjustaNomeBanco(QStringLiteral("FILCOD")) + QStringLiteral(" = :FIL ")
                   << QStringLiteral("   AND ") + AjustaNomeBanco(QStringLiteral("CODTAB")) + QStringLiteral(" = :TAB");
    // The counter moves only while it still holds the value read: a post that finds another
    // value touches no row and fails, and the attempt is repeated.
    TLOJARAUpdateSQL upd;
    upd.SetModifySQL({QStringLiteral("UPDATE TT_COD SET ULTCOD = :ULTCOD"),
                      QStringLiteral(" WHERE FILCOD = :OLD_FILCOD AND CODTAB = :OLD_CODTAB AND ULTCOD = :OLD_ULTCOD")});
    upd.SetInsertSQL({QStringLiteral("INSERT INTO TT_COD (FILCOD, CODTAB, ULTCOD)"),
                      QStringLiteral("VALUES (:FILCOD, :CODTAB, :ULTCOD)")});
    upd.SetDeleteSQL({QStringLiteral("DELETE FROM TT_COD WHERE FILCOD = :OLD_FILCOD AND CODTAB = :OLD_CODTAB")});
    contador.SetUpdateObject(&upd);
    Query check(conn);

    double resultado = 0;
    bool obtido = false;
    for (int tentativa = 0; tentativa < kTentativas && !obtido; ++tentativa) {
        bool repete = false;
        // Each attempt is a unit: its own transaction, or inside the caller's a savepoint, so a
        // failed post does not abort the caller's work. Without either the post stands alone.
        std::optional<UnitOfWork> unidade;
        // The unit lives for one pass of the loop, so leaving the pass without Commit, by continue
        // or by an exception, undoes that attempt only.
        if (usaTransacaoPropria || conn->InTransaction())
            unidade.emplace(*conn);
        try {
            contador.Close();
            contador.ParamByName(QStringLiteral("FIL")).SetAsString(filial);
            contador.ParamByName(QStringLiteral("TAB")).SetAsString(tabela);
            contador.Open();
            if (contador.IsEmpty()) {
                // A missing counter starts at the largest code in use, and this attempt only
                // stores it. With 41 in the table the row is created with 41, and the next attempt
                // reads it and hands out 42.
                resultado = largestCode(check, alvo, campoFilial, campoCodigo, filial, tamanho);
                repete = true;
                contador.Insert();
                contador.FieldByName(QStringLiteral("FILCOD")).SetAsString(filial);
                contador.FieldByName(QStringLiteral("CODTAB")).SetAsString(tabela);
                contador.FieldByName(QStringLiteral("ULTCOD")).SetAsFloat(resultado);
            } else {
                contador.Edit();
                resultado = contador.FieldByName(QStringLiteral("ULTCOD")).AsFloat() + 1;
                contador.FieldByName(QStringLiteral("ULTCOD")).SetAsFloat(resultado);
                const QString codigo = padCode(resultado, tamanho);
                bool ocupado;
                // With an own transaction dataSet itself looks for the code through its parameters
                // and is left open on the result. Otherwise it holds the record the caller is
                // filling in, which reopening would discard, so a separate query looks instead.
                if (usaTransacaoPropria) {
                    dataSet.Close();
                    if (Param *p = paramLike(dataSet, campoFilial))
                        p->SetAsString(filial);
                    if (Param *p = paramLike(dataSet, campoCodigo))
                        p->SetAsString(codigo);
                    dataSet.Open();
                    ocupado = !dataSet.IsEmpty();
                } else {
                    TSqlAdd sql(check);
                    sql.Add(QStringLiteral("SELECT * "));
                    sql.Add(QStringLiteral("  FROM ") + alvo);
                    sql.Add(QStringLiteral(" WHERE ") + AjustaNomeBanco(campoFilial) + QStringLiteral(" = :FIL"));
                    sql.Add(QStringLiteral("   AND ") + AjustaNomeBanco(campoCodigo) + QStringLiteral(" = :COD"));
                    check.ParamByName(QStringLiteral("FIL")).SetAsString(filial);
                    check.ParamByName(QStringLiteral("COD")).SetAsString(codigo);
                    check.Open();
                    ocupado = !check.IsEmpty();
                    check.Close();
                }
                // The counter has fallen behind the table. If it held 10 and the table goes up to
                // 57, code 11 is found taken, 57 is stored and the next attempt tries 58.
                if (ocupado) {
                    resultado = largestCode(check, alvo, campoFilial, campoCodigo, filial, tamanho);
                    contador.FieldByName(QStringLiteral("ULTCOD")).SetAsFloat(resultado);
                    repete = true;
                }
            }
        } catch (...) {
            // Opening the counter or checking the table failed: the caller gets the error.
            if (contador.Editing())
                contador.Cancel();
            // Reading errors are not retried. The unit is destroyed uncommitted on the way out,
            // which rolls the attempt back.
            throw;
        }
        try {
            // The post takes effect only with the commit after it, and both stand in this try so
            // that a failure of either is handled as a failed attempt. The two specific handlers
            // must precede the general one, or their errors would be retried.
            contador.Post();
            if (unidade)
                unidade->Commit();
        } catch (const EConnectionLost &) {
            // a lost session is no lost race: no attempt can succeed on it
            contador.Cancel();
            throw;
        } catch (const ELockTimeout &) {
            // another station holds the counter: the user tries again later
            contador.Cancel();
            throw;
        } catch (const Exception &) {
            // lost the race: the attempt's unit is rolled back and the next attempt reads again
            contador.Cancel();
            continue;
        }
        // A successful post is not enough: an attempt that only created or corrected the counter
        // also posts, but its number already belongs to a record.
        obtido = !repete;
    }
    // Every attempt lost its race or found the code taken: no code was handed out.
    if (!obtido && resultado >= 1)
        resultado = 0;

    if (resultado < 1) {
        if (mostraErro)
            ExibeMensagem(QStringLiteral("Não foi possível encontrar o próximo código para ") + descricao,
                          QStringLiteral("Erro nº ") + QString::number(resultado), TipoMensagem::Erro);
        // The record being filled in is dropped and a new empty one begun, so after a failure the
        // caller's dataSet is in insert state without the values entered before.
        if (!usaTransacaoPropria) {
            dataSet.Cancel();
            dataSet.Insert();
        }
    } else if (!usaTransacaoPropria) {
        // The code is written in the same padded form that the check searched for. With an own
        // transaction nothing is written, and the caller takes the code from the return value
        // alone.
        dataSet.FieldByName(campoCodigo).SetAsString(padCode(resultado, tamanho));
        if (Field *signat = dataSet.FindField(QStringLiteral("SIGNAT")))
            signat->SetAsInteger(2);
        dataSet.FieldByName(campoFilial).SetAsString(filial);
    }
    return resultado;
}

QString ProximoSQUID(const QString &tabela, const QString &complemento, Connection *conexao, int tipo)
{
    Q_UNUSED(tipo);   // every caller asks for the database function (kind 5)
    // Both branches give a query owned here and freed on return, also when an exception passes
    // through.
    std::unique_ptr<Query> q(conexao ? TFuncoesUniDAC::CriaQuery(nullptr, conexao) : new Query(&SharedDatabase()));
    // The casts give the parameters a type, which PostgreSQL needs to choose the function. The
    // same text runs on both dialects, so a PostgreSQL database must have a DUAL relation too.
    q->SQL() << QStringLiteral("SELECT ProximoCodigo( ")
             << QStringLiteral("       CAST(:TABELA AS VARCHAR), CAST(:COMPLEMENTO AS VARCHAR)  ")
             << QStringLiteral("       ) AS NEXTVAL   ")
             << QStringLiteral("  FROM DUAL           ");
    q->ParamByName(QStringLiteral("TABELA")).SetAsString(tabela);
    // An empty complement is sent as null. Oracle makes no difference between the two, so the
    // function receives the same on either database.
    if (complemento.isEmpty())
        q->ParamByName(QStringLiteral("COMPLEMENTO")).Clear();
    else
        q->ParamByName(QStringLiteral("COMPLEMENTO")).SetAsString(complemento);
    q->Open();
    return q->FieldByName(QStringLiteral("NEXTVAL")).AsString();
}

// Does not fail: after an error or an invalid date it falls back to this computer's clock without
// notice, so the result may differ from the server's time.
QDateTime DataHoraServidor()
{
    try {
        Query q(&SharedDatabase());
        q.SQL() << QStringLiteral("SELECT Agora() AS DATHOR FROM DUAL");
        q.Open();
        const QDateTime agora = q.FieldByName(QStringLiteral("DATHOR")).AsDateTime();
        if (agora.isValid())
            return agora;
    } catch (...) {
    }
    return QDateTime::currentDateTime();
}

QString FiltroPeriodo(const QString &coluna, const QDate &inicio, const QDate &fim)
{
    return PeriodoSQL(coluna, inicio, fim);
}

QDateTime PrimeiroDiaMes(const QDateTime &data)
{
    const QDate d = data.date();
    // The time of day is kept. The new value is in local time, whatever time zone the argument
    // had.
    return QDateTime(QDate(d.year(), d.month(), 1), data.time());
}

QDateTime UltimoDiaMes(const QDateTime &data)
{
    const QDate d = data.date();
    // The month's length follows the year: February 2024 gives the 29th, February 2023 the 28th.
    return QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), data.time());
}

QDateTime MesAnterior(const QDateTime &data)
{
    const QDate d = data.date();
    // Going back from the first of the month avoids a day the earlier month lacks; the day is then
    // limited to that month's length. 31 March 2023 becomes 28 February, and 15 January becomes 15
    // December of the year before.
    const QDate primeiro = QDate(d.year(), d.month(), 1).addMonths(-1);
    const int dia = qMin(d.day(), primeiro.daysInMonth());
    return QDateTime(QDate(primeiro.year(), primeiro.month(), dia), data.time());
}

QString CreateTemporaryFileIn(const QString &folder)
{
    QRandomGenerator rng = QRandomGenerator::securelySeeded();
    for (int tentativa = 0; tentativa < 501; ++tentativa) {
        // The folder is joined as it stands, so it must end with a separator or be empty, which
        // means the current directory.
        const QString path = folder + QLatin1Char('$') + QString::number(rng.bounded(9999999)) + QStringLiteral(".DB");
        if (QFileInfo::exists(path))
            continue;
        QFile f(path);
        // NewOnly refuses an existing file, so a file created by another process since the test
        // above is not overwritten; the loop just draws another number. The empty file stays on
        // disk to reserve the name, and the caller has to delete it.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            return QFileInfo(path).absoluteFilePath();
        }
    }
    ExibeMensagem(QStringLiteral("Não foi possível criar a tabela Temporária!"), QStringLiteral("Aviso"),
                  TipoMensagem::Informacao);
    return QString();
}

QString CriaArquivoTemporario()
{
    QString folder = UserTemporaryFolder();
    // A path of more than 128 characters is not used, and the file is then created in the current
    // directory.
    if (folder.size() > 128)
        folder.clear();
    return CreateTemporaryFileIn(folder);
}
