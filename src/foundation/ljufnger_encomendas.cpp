#include "foundation/ljufnger_encomendas.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include <QString>
#include <QStringList>

namespace {

double r4(double v) { return ArredondaDecimais(v, 4); }

// A quantity for SQL text: "." as the decimal separator whatever the regional settings, no
// trailing zeros.
QString numeroSQL(double v)
{
    QString t = QString::number(r4(v), 'f', 4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString texto(const Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }
QString inteiro(const Query &q, const char *campo) { return QString::number(q.FieldByName(QLatin1String(campo)).AsLargeInt()); }

void executa(Query &q)
{
    q.ExecSQL();
    q.Close();
}

} // namespace

void AtualizaSIGNAT(bool flag, Field &campo)
{
    int v = campo.IsNull() ? 0 : campo.AsInteger();
    if (v == 0)
        v = 2;
    if (flag) {
        if (v >= 1 && v <= 97)
            ++v;
        else if (v >= 98)
            v = 2;
        else if (v <= -1 && v >= -97)
            --v;
        else
            v = -2;
    } else {
        v = -v;
    }
    campo.SetAsInteger(v);
}

bool ExigeAutorizacaoPedido()
{
    Query q(&SharedDatabase());
    q.SQL().SetText(QStringLiteral("SELECT PENAUT FROM TT_CFG "));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("PENAUT")).AsString() == QLatin1String("T");
}

void VinculaEncomendasItensPedido(Query &itens)
{
    Connection &db = SharedDatabase();
    Query comando(&db);
    Query linhas(&db);

    for (itens.First(); !itens.Eof(); itens.Next()) {
        const QString flgest = texto(itens, "FLGEST");
        const bool mudou = flgest != texto(itens, "OLD_FLGEST")
                           || r4(itens.FieldByName(QStringLiteral("QTDITE")).AsFloat())
                                  != r4(itens.FieldByName(QStringLiteral("OLD_QTDITE")).AsFloat());
        if (flgest == QLatin1String("C") || !mudou)
            continue;

        const QString codfil = QuotedStr(texto(itens, "CODFIL"));
        const QString numped = QuotedStr(texto(itens, "NUMPED"));
        const QString numite = inteiro(itens, "NUMITE");
        const QString filmat = QuotedStr(texto(itens, "FILMAT"));
        const QString codmat = QuotedStr(texto(itens, "CODMAT"));
        const QString codcor = inteiro(itens, "CODCOR");
        const QString codtam = inteiro(itens, "CODTAM");

        // the lines linked to the item wait again (final ones stay as they are)
        {
            TSqlAdd s(comando);
            s.Add(QStringLiteral("UPDATE TT_IVEXIPE"));
            s.Add(QStringLiteral("   SET FILIPE = NULL,"));
            s.Add(QStringLiteral("       NUMIPE = NULL,"));
            s.Add(QStringLiteral("       ITEIPE = NULL,"));
            s.Add(QStringLiteral("       FLGEST = 'A'"));
            s.AddFmt(QStringLiteral(" WHERE FILIPE = %s"), true, {codfil});
            s.AddFmt(QStringLiteral("   AND NUMIPE = %s"), true, {numped});
            s.AddFmt(QStringLiteral("   AND ITEIPE = '%s'"), true, {numite});
            s.Add(QStringLiteral("   AND FLGEST NOT IN ('R','C')"));
            executa(comando);
        }

        double livre = itens.FieldByName(QStringLiteral("QTDITE")).AsFloat()
                       - itens.FieldByName(QStringLiteral("QTDCAN")).AsFloat();

        {
            TSqlAdd s(linhas);
            s.Add(QStringLiteral("SELECT ENC.CODFIL, ENC.SEQUEN, ENC.FILIVE, ENC.SEQIVE, ENC.NUMIVE, ENC.QTDENC, "));
            s.Add(QStringLiteral("       COALESCE((SELECT SUM(INT.QTDENC)"));
            s.Add(QStringLiteral("                   FROM TT_IVExIPE INT"));
            s.AddFmt(QStringLiteral("                  WHERE INT.CODFIL = %s"), true, {codfil});
            s.AddFmt(QStringLiteral("                    AND INT.FILMAT = %s"), true, {filmat});
            s.AddFmt(QStringLiteral("                    AND INT.CODMAT = %s"), true, {codmat});
            s.AddFmt(QStringLiteral("                    AND INT.CODCOR = %s"), true, {codcor});
            s.AddFmt(QStringLiteral("                    AND INT.CODTAM = %s"), true, {codtam});
            s.Add(QStringLiteral("                    AND INT.FLGEST = 'A'),0) AS TOTENC,"));
            s.Add(QStringLiteral("       ENC.FILPED, ENC.TIPPED, ENC.NUMPED, ENC.NUMITE,"));
            s.Add(QStringLiteral("       IOR.VLRCUS / IOR.QTDITE AS IOR_VLRCUS_UNIT,"));
            s.Add(QStringLiteral("       IOR.QTDITE AS IOR_QTDITE,"));
            s.Add(QStringLiteral("       IOR.VLRPGT / IOR.QTDITE AS IOR_VLRPGT_UNIT,"));
            s.Add(QStringLiteral("       IOR.QTDENT AS IOR_QTDENT,"));
            s.Add(QStringLiteral("       ENC.DATOPE"));
            s.Add(QStringLiteral("  FROM TT_IVEXIPE ENC LEFT JOIN TT_IOR IOR ON IOR.CODFIL = ENC.FILPED"));
            s.Add(QStringLiteral("AND IOR.TIPPED = ENC.TIPPED"));
            s.Add(QStringLiteral("AND IOR.NUMPED = ENC.NUMPED"));
            s.Add(QStringLiteral("AND IOR.NUMITE = ENC.NUMITE"));
            s.AddFmt(QStringLiteral(" WHERE ENC.CODFIL = %s"), true, {codfil});
            s.AddFmt(QStringLiteral("   AND ENC.FILMAT = %s"), true, {filmat});
            s.AddFmt(QStringLiteral("   AND ENC.CODMAT = %s"), true, {codmat});
            s.AddFmt(QStringLiteral("   AND ENC.CODCOR = %s"), true, {codcor});
            s.AddFmt(QStringLiteral("   AND ENC.CODTAM = %s"), true, {codtam});
            s.Add(QStringLiteral("   AND ENC.FLGEST = 'A'"));
            s.Add(QStringLiteral(" ORDER BY ENC.FILPED, ENC.TIPPED, ENC.NUMPED, ENC.NUMITE,"));
            s.Add(QStringLiteral("          ENC.FILIVE, ENC.SEQIVE, ENC.NUMIVE, ENC.QTDENC"));
        }
        linhas.Open();
        if (linhas.IsEmpty()) {
            linhas.Close();
            continue;
        }
        double demanda = linhas.FieldByName(QStringLiteral("TOTENC")).AsFloat();

        for (; !linhas.Eof() && livre > 0 && demanda > 0; linhas.Next()) {
            const double qtdenc = r4(linhas.FieldByName(QStringLiteral("QTDENC")).AsFloat());
            const bool inteira = qtdenc <= r4(livre);
            {
                TSqlAdd s(comando);
                s.AddFmt(QStringLiteral("UPDATE TT_IVEXIPE SET FILIPE = %s, "), true, {codfil});
                s.AddFmt(QStringLiteral("                      NUMIPE = %s, "), true, {numped});
                s.AddFmt(QStringLiteral("                      ITEIPE = %s    , "), true, {numite});
                if (inteira) {
                    s.Add(QStringLiteral("                      FLGEST = 'E'   "));
                } else {
                    s.Add(QStringLiteral("                      FLGEST = 'E' , "));
                    s.AddFmt(QStringLiteral("                      QTDENC = %s      "), true, {numeroSQL(livre)});
                }
                s.AddFmt(QStringLiteral(" WHERE CODFIL = %s"), true, {QuotedStr(texto(linhas, "CODFIL"))});
                s.AddFmt(QStringLiteral("   AND SEQUEN = '%s'"), true, {inteiro(linhas, "SEQUEN")});
                executa(comando);
            }
            if (inteira) {
                livre = r4(livre) - qtdenc;
                demanda = r4(demanda) - qtdenc;
                continue;
            }

            // the rest of the line waits in a new row
            const bool temVenda = !texto(linhas, "FILIVE").trimmed().isEmpty();
            const bool temDav = !texto(linhas, "FILPED").trimmed().isEmpty();
            auto valorOuNull = [&](bool tem, const char *campo) {
                return tem ? QuotedStr(texto(linhas, campo)) : QStringLiteral("null");
            };
            const Field &datope = linhas.FieldByName(QStringLiteral("DATOPE"));
            // the operation day only: TO_DATE with 'DD/MM/YYYY' takes no time part
            const QString dataOperacao = datope.IsNull()
                ? QStringLiteral("null")
                : QStringLiteral("TO_DATE(") + QuotedStr(datope.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")))
                      + QStringLiteral(",'DD/MM/YYYY')");
            {
                TSqlAdd s(comando);
                s.Add(QStringLiteral("INSERT INTO TT_IVExIPE (CODFIL,FILIVE,SEQIVE,NUMIVE,FLGEST,QTDENC,FILMAT,CODMAT,"));
                s.Add(QStringLiteral("                        CODCOR,CODTAM,ATU_EM,DATINC,DATOPE,FILPED,TIPPED,NUMPED,NUMITE)"));
                s.AddFmt(QStringLiteral("                VALUES ( %s, "), true, {codfil});
                s.AddFmt(QStringLiteral("%s,"), true, {valorOuNull(temVenda, "FILIVE")});
                s.AddFmt(QStringLiteral("%s,"), true, {valorOuNull(temVenda, "SEQIVE")});
                s.AddFmt(QStringLiteral("%s,"), true, {valorOuNull(temVenda, "NUMIVE")});
                s.Add(QStringLiteral("'A',"));
                s.AddFmt(QStringLiteral("%s     ,"), true, {numeroSQL(qtdenc - livre)});
                s.AddFmt(QStringLiteral("%s, "), true, {filmat});
                s.AddFmt(QStringLiteral("%s, "), true, {codmat});
                s.AddFmt(QStringLiteral("%s,"), true, {codcor});
                s.AddFmt(QStringLiteral("%s,"), true, {codtam});
                s.Add(QStringLiteral("AGORA(),"));
                s.Add(QStringLiteral("AGORA(),"));
                s.Add(dataOperacao + QStringLiteral(", "));
                s.AddFmt(QStringLiteral("%s, "), true, {valorOuNull(temDav, "FILPED")});
                s.AddFmt(QStringLiteral("%s, "), true, {valorOuNull(temDav, "TIPPED")});
                s.AddFmt(QStringLiteral("%s, "), true, {valorOuNull(temDav, "NUMPED")});
                s.AddFmt(QStringLiteral("%s  "), true, {valorOuNull(temDav, "NUMITE")});
                s.Add(QStringLiteral(")"));
                executa(comando);
            }
            if (temDav) {
                const QString argumentos = QStringList{QuotedStr(texto(itens, "CODFIL")),
                                                       QuotedStr(texto(linhas, "FILPED")),
                                                       QuotedStr(texto(linhas, "TIPPED")),
                                                       QuotedStr(texto(linhas, "NUMPED")),
                                                       inteiro(linhas, "NUMITE")}
                                               .join(QLatin1Char(','));
                comando.SQL().SetText(SQLChamaProcedure(QStringLiteral("PROCESSA_ENCOMENDA"), argumentos));
                executa(comando);
            }
            demanda -= livre;
            livre = 0;
        }
        linhas.Close();
    }
    itens.First();
}
