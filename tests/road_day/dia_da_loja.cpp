/*
 * Sets up the state the day's steps share and reads the stock tables as sorted text lines that
 * tests can compare whole. PorItem builds a query from the caller's column, table and join,
 * limited to the product code in dia, and Saldos is one use of it. SaldosIguaisAReconstrucao takes
 * FotoDosSaldos before and during a rebuild and reports the lines that differ.
 */
#include "dia_da_loja.h"

namespace diadaloja {

void DiaDaLoja::SetUpTestSuite()
{
    DiaDeCompras::SetUpTestSuite();
    // The record is static, so it outlives each fixture object; a fresh one clears the codes and
    // numbers before the suite's first step.
    dia = Dia();
}

QString DiaDaLoja::DoItem(const QString &alias, const QString &refpro) const
{
    // The subquery must find a single row: a reference stored twice makes the statement fail, and
    // an unknown one gives null, which matches nothing.
    return u"(%1.filmat, %1.codmat, %1.codcor, %1.codtam) = (SELECT filmat, codmat, codcor, codtam FROM tt_gra"
           " WHERE refpro = '%2')"_s.arg(alias, refpro);
}

QStringList DiaDaLoja::PorItem(const QString &coluna, const QString &tabela, const QString &juncao, const QString &onde)
{
    return Linhas(u"SELECT gra.refpro || '|' || %1 FROM tt_gra gra JOIN %2 ON %3 WHERE gra.filmat = '001'"
                  " AND gra.codmat = '%4'%5 ORDER BY 1"_s
                      .arg(coluna, tabela, juncao, dia.codmat, onde.isEmpty() ? QString() : u" AND "_s + onde));
}

QStringList DiaDaLoja::Saldos()
{
    // A null reservation counts as 0, since null would blank the whole joined line. Rows with
    // neither stock nor reservation are left out, so a missing line means both are zero.
    return PorItem(u"sal.codmul || '|' || to_char(sal.qtdest, 'FM99990.##') || '|' || to_char(COALESCE(sal.reserv, 0),"
                   " 'FM99990.##')"_s,
                   u"tt_sal sal"_s,
                   u"sal.filmat = gra.filmat AND sal.codmat = gra.codmat AND sal.codcor = gra.codcor"
                   " AND sal.codtam = gra.codtam AND sal.codfil = '001'"_s,
                   u"(sal.qtdest <> 0 OR COALESCE(sal.reserv, 0) <> 0)"_s);
}

QStringList DiaDaLoja::FotoDosSaldos()
{
    // The prefix tells which table a line came from. Casting the whole row to text keeps null
    // fields as empty places, so null and 0 differ.
    return Linhas(u"SELECT 'sal' || (s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul, s.qtdest, s.reserv, "
                  "s.precmp, s.repcmp, s.frecmp)::text FROM tt_sal s "
                  "UNION ALL SELECT 'mov' || (m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, "
                  "m.salant, m.qtdven, m.vlrven, m.qtdcom, m.vlrcom, m.qtdout, m.vlrout, m.venfis, m.venfin, "
                  "m.nummov, m.filico, m.seqico, m.numico, m.filfre, m.seqfre, m.numfre)::text FROM tr_mov m "
                  "UNION ALL SELECT 'slt' || (t.codfil, t.codmul, t.fillot, t.seqlot, t.qtdest, t.reserv)::text FROM tt_slt t "
                  "UNION ALL SELECT 'lot' || (l.codfil, l.sequen, l.qtdest)::text FROM tt_lot l ORDER BY 1"_s);
}

// Every balance row, daily summary and batch balance the day's documents left is what the full
// rebuild gives from the documents (ATUALIZAMOV of every balance row, recalcula_saldo_lote of
// every batch balance), rebuilt on another station inside a transaction it rolls back.
void DiaDaLoja::SaldosIguaisAReconstrucao()
{
    const QStringList deixados = FotoDosSaldos();
    ASSERT_FALSE(deixados.isEmpty());
    outra.StartTransaction();
    // Emptied first, so that a summary no document supports cannot survive into the second
    // snapshot.
    outra.ExecuteDirect(u"DELETE FROM tr_mov"_s);
    Valor(u"SELECT count(atualizamov(s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul))"
          " FROM (SELECT * FROM tt_sal ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) s"_s);
    Valor(u"SELECT count(recalcula_saldo_lote(t.codfil, t.codmul, t.fillot, t.seqlot)) FROM tt_slt t"_s);
    // Read before the rollback, which discards the rebuilt rows.
    const QStringList reconstruidos = FotoDosSaldos();
    outra.Rollback();
    // A row whose stock is 3 but rebuilds to 4 gives two lines, "- " with the 3 and "+ " with the
    // 4.
    QStringList diferencas;
    for (const QString &l : deixados)
        if (!reconstruidos.contains(l))
            diferencas << u"- "_s + l;
    for (const QString &l : reconstruidos)
        if (!deixados.contains(l))
            diferencas << u"+ "_s + l;
    EXPECT_EQ(diferencas, QStringList());
    // the day's product among them
    EXPECT_TRUE(deixados.filter(dia.codmat).size() > 0);
}

} // namespace diadaloja
