// The demo store's stock, inventory, pricing and product rows: the future-delivery sales in
// each state the confirmation screen tells apart, the sunscreen's batches, the inventories,
// the collector layouts with their sample files, the price-formation rows of both views, the
// queued supplier-tax changes, NCM levels, characteristics and sales suggestions; its stock as
// the rebuild gives it from its documents.
#include "dbtest.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/arquivos.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoEstoquePrecos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(u"demo_estoque_precos"_s);
        // every demo file, in the order the installer applies them
        const QStringList arquivos = QDir(dbtest::RaizDoProjeto() + u"/db/demo"_s).entryList({u"*.sql"_s}, QDir::Files, QDir::Name);
        const auto papeis = testdb::lockClusterRoles();   // the demo's logins are the cluster's
        for (const QString &a : arquivos)
            suite_->Exec(LeArquivoProjeto(u"db/demo/"_s + a));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    static Connection &G() { return suite_->Geral(); }
    static DatabaseSuite *suite_;
};
DatabaseSuite *DemoEstoquePrecos::suite_ = nullptr;

// A collector file's readings read by a layout of td_col as the import reads them:
// "code|quantity" per data line, the code as staged (REFERENCIA when the layout normalises).
QStringList LeituraColetor(Connection &c, int layout, const QString &arquivo)
{
    Query col(&c);
    col.SQL().SetText(u"SELECT * FROM td_col WHERE codtab = :c::int"_s);
    col.ParamByName(u"c"_s).SetValue(layout);
    col.Open();
    const auto n = [&col](const char *campo) { return col.FieldByName(QString::fromLatin1(campo)).AsInteger(); };
    const auto marcado = [&col](const char *campo) {
        return QStringLiteral("TtYy").contains(col.FieldByName(QString::fromLatin1(campo)).AsString().left(1))
               && !col.FieldByName(QString::fromLatin1(campo)).AsString().isEmpty();
    };
    const bool delimitado = !col.FieldByName(u"delimi"_s).IsNull();
    const bool zeresq = col.FieldByName(u"zeresq"_s).AsString() == u"T"_s;
    const QString sepdec = col.FieldByName(u"sepdec"_s).AsString();
    QStringList linhas = LeArquivoProjeto(arquivo).split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString &l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    const int ultima = int(linhas.size());
    QStringList r;
    for (int i = 1; i <= ultima; ++i) {
        if ((i == 1 && marcado("header")) || (i == ultima && marcado("footer")))
            continue;
        const QString &l = linhas[i - 1];
        QString codigo, quantidade;
        if (delimitado) {
            const QStringList campos = l.split(QChar(n("delimi")));
            codigo = campos.value(n("colref") - 1);
            quantidade = campos.value(n("colqtd") - 1);
        } else {
            codigo = l.mid(n("iniref") - 1, n("fimref") - n("iniref") + 1).trimmed();
            quantidade = l.mid(n("iniqtd") - 1, n("fimqtd") - n("iniqtd") + 1).trimmed();
        }
        if (zeresq && codigo.startsWith(u"00000"_s))
            codigo = codigo.mid(5);
        if (sepdec.isEmpty() && n("qtddec") > 0)
            quantidade = QString::number(quantidade.toLongLong() / std::pow(10.0, n("qtddec")));
        if (sepdec == u","_s || n("qtddec") > 0)
            quantidade.replace(u',', u'.');
        const QString staged = zeresq ? dbtest::Valor(c, u"SELECT REFERENCIA(:c::text)"_s, {{u"c"_s, codigo}}).toString()
                                      : codigo.trimmed();
        const QVariant refgra = dbtest::Valor(c, u"SELECT referencia_grade(:c::text)"_s, {{u"c"_s, staged}});
        r << (refgra.isNull() ? u"?"_s + staged : refgra.toString()) + u"|"_s + QString::number(quantidade.toDouble());
    }
    return r;
}

} // namespace

TEST_F(DemoEstoquePrecos, FutureDeliverySalesInEachStateOfTheConfirmation)
{
    // the confirmation's search: future delivery (type 5) of DAVs 'O' whose delivery address
    // exists, sale and item not cancelled, something pending, not effected
    const QString busca = uR"(
SELECT btrim(ive.sequen) || '/' || ive.numite || ':' || trim(to_char(ive.qtdmov, 'FM990.0')) || ':'
       || trim(to_char(COALESCE(ive.qtdfut, 0), 'FM990.0')) || ':' || COALESCE(lot.numlot, '-') || ':'
       || COALESCE(slt.qtdest::int::text, '-') || ':' || COALESCE(pro.usalot, 'F') || ':'
       || COALESCE((SELECT sum(COALESCE(ivo.contem, 0) + COALESCE(ivo.qtdfal, 0))::int FROM tt_ivo ivo
                     WHERE ivo.filive = ive.codfil AND ivo.seqive = ive.sequen AND ivo.numive = ive.numite
                       AND ivo.flgest IN ('P', 'E', 'O', 'D') AND ivo.filimp IS NULL), 0) || ':'
       || COALESCE(QtdEntregue(ive.codfil, ive.sequen, ive.numite)::int, 0)
  FROM tv_ven ven
  JOIN tt_ive ive ON ive.codfil = ven.codfil AND ive.sequen = ven.sequen
  JOIN tt_pro pro ON pro.filmat = ive.filmat AND pro.codmat = ive.codmat
  JOIN tt_ior ior ON ior.filive = ive.codfil AND ior.seqive = ive.sequen AND ior.numive = ive.numite
  JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.numped = ior.numped AND orc.tipped = ior.tipped
  JOIN tt_end ent ON orc.filcli = ent.filcli AND orc.codcli = ent.codcli AND orc.filent = ent.codfil AND orc.nument = ent.numend
  LEFT JOIN tt_lot lot ON lot.codfil = ive.fillot AND lot.sequen = ive.seqlot AND lot.lotati = 'T'
  LEFT JOIN tv_slt slt ON ior.fillot = slt.fillot AND ior.seqlot = slt.seqlot AND ior.filres = slt.codfil AND ior.codmul = slt.codmul
 WHERE 1=1 AND VEN.FLGEST <> 'C' AND IOR.TIPENT = '5' AND ORC.TIPPED = 'O' AND IVE.QTDPEN > 0
   AND IVE.FLGFUT <> 'E' AND IVE.SITMOV <> 'C'
 ORDER BY ive.sequen, ive.numite)"_s;
    // sale/item:quantity:future:batch:batch balance:kept by batch:picked:delivered
    EXPECT_EQ(dbtest::Coluna(G(), busca), (QStringList{u"6101/1:3.0:3.0:-:-:F:0:0"_s, u"6101/2:1.0:1.0:-:-:F:0:0"_s,
                                               u"6102/1:10.0:5.0:-:-:F:3:2"_s, u"6103/1:2.0:2.0:PS-2401:12:T:0:0"_s,
                                               u"6103/2:1.0:1.0:-:-:T:0:0"_s}));
    // the states left out, each for its own reason
    struct Caso { const char *nota; const char *condicao; };
    const Caso casos[] = {
        {"6104", "ive.flgfut = 'E'"},
        {"6105", "ven.flgest = 'C'"},
        {"6106", "ive.sitmov = 'C'"},
        {"6107", "NOT EXISTS (SELECT 1 FROM tt_end e WHERE e.filcli = orc.filcli AND e.codcli = orc.codcli "
                 "AND e.codfil = orc.filent AND e.numend = orc.nument)"},
        {"6108", "ive.qtdpen = 0 AND QtdEntregue(ive.codfil, ive.sequen, ive.numite) = ive.qtdmov"},
        {"6110", "orc.tipped = 'P'"},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ive ive JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen"
                              " JOIN tt_ior ior ON ior.filive = ive.codfil AND ior.seqive = ive.sequen AND ior.numive = ive.numite"
                              " JOIN tt_orc orc ON orc.codfil = ior.codfil AND orc.tipped = ior.tipped AND orc.numped = ior.numped"
                              " WHERE ive.sequen = lpad(:n::text, 10) AND ior.tipent = '5' AND "_s
                              + QString::fromLatin1(k.condicao),
                         {{u"n"_s, QString::fromLatin1(k.nota)}}),
                  1.0)
            << k.nota;
    // the purchase links of note 6101: one to be ordered, one ordered on order 611
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT numive || flgest || COALESCE(btrim(numipe), '-') FROM tt_ivexipe WHERE seqive = '      6101' ORDER BY numive"_s),
              (QStringList{u"1A-"_s, u"2E611"_s}));
    // the sunscreen's batches keep the balances of their entries
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT lot.numlot || '=' || slt.qtdest::int FROM tt_lot lot JOIN tv_slt slt ON slt.fillot = lot.codfil "
                          "AND slt.seqlot = lot.sequen WHERE lot.codmat = '   10' ORDER BY lot.numlot"_s),
              (QStringList{u"PS-2401=12"_s, u"PS-2402=6"_s}));
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '   10' AND codmul = 0"_s), 18.0);
}

// The demo's stock is what its documents make: the balances, daily summaries and batch
// balances, and the batches' totals, are what the full rebuild ("&Recalcula", ATUALIZAMOV, and
// recalcula_saldo_lote) gives from the documents; among them the batches of the T-shirt and of
// the socks, made by their entries and a reserving DAV.
TEST_F(DemoEstoquePrecos, TheStockIsWhatItsDocumentsMake)
{
    const QString foto =
        u"SELECT 'sal' || (s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul, s.qtdest, s.reserv, s.precmp, "
        "s.repcmp, s.frecmp)::text FROM tt_sal s "
        "UNION ALL SELECT 'mov' || (m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, m.salant, "
        "m.qtdven, m.vlrven, m.qtdcom, m.vlrcom, m.qtdout, m.vlrout, m.venfis, m.venfin, m.nummov, m.filico, m.seqico, "
        "m.numico, m.filfre, m.seqfre, m.numfre)::text FROM tr_mov m "
        "UNION ALL SELECT 'slt' || (t.codfil, t.codmul, t.fillot, t.seqlot, t.qtdest, t.reserv)::text FROM tt_slt t "
        "UNION ALL SELECT 'lot' || (l.codfil, l.sequen, l.qtdest)::text FROM tt_lot l ORDER BY 1"_s;
    // the batches of the T-shirt (L-A in three sub-stocks, L-Z, L-N, L-X) and of the socks
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT slt.codfil || '/' || slt.codmul || ' ' || lot.numlot || ' ' || slt.qtdest::float8 "
                                  "|| ' ' || slt.reserv::float8 FROM tt_slt slt JOIN tt_lot lot ON lot.codfil = slt.fillot "
                                  "AND lot.sequen = slt.seqlot WHERE lot.codmat IN ('    1', '    5') ORDER BY lot.sequen, 1"_s),
              (QStringList{u"001/1 L-A 5 1"_s, u"001/2 L-A 0 0"_s, u"002/2 L-A 2.5 0"_s, u"001/1 L-Z 0 0"_s,
                           u"001/1 L-N -2 0"_s, u"001/1 L-X 3 0"_s, u"001/1 M-1 10 2"_s, u"001/1 M-1 4 0"_s,
                           u"001/1 M-2 2 0"_s, u"001/1 M-9 1 0"_s}));
    const QStringList antes = dbtest::Coluna(G(), foto);
    dbtest::Executa(G(), u"DELETE FROM tr_mov"_s);
    dbtest::Valor(G(), u"SELECT count(atualizamov(s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul)) "
                       "FROM (SELECT * FROM tt_sal ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) s"_s);
    dbtest::Valor(G(), u"SELECT count(recalcula_saldo_lote(t.codfil, t.codmul, t.fillot, t.seqlot)) FROM tt_slt t"_s);
    EXPECT_EQ(dbtest::Coluna(G(), foto), antes);
}

// The suppliers' purchase orders are in each state the order screen tells apart, and agree with
// the stock they imply: an item delivered names the purchase item that brought it, of the same
// grade item and supplier, with its quantity and not before the order; an item not delivered
// names none; a delivered order has every item delivered; each header holds the sum of its items
// and its instalments add up to its net value.
TEST_F(DemoEstoquePrecos, PurchaseOrdersInEachStateAgreeWithTheStockTheyImply)
{
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT DISTINCT flgest FROM tt_ped WHERE codfor <> '     0' ORDER BY 1"_s),
              (QStringList{u"0"_s, u"2"_s, u"A"_s, u"C"_s, u"E"_s}));
    // delivered items and the purchase items that delivered them, one line each
    EXPECT_EQ(dbtest::Coluna(G(), uR"(
        SELECT trim(ipe.numped) || '/' || ipe.numite || ' ' || ipe.flgest || ' ' || ipe.qtdent::float8 || ' '
               || COALESCE((ico.qtdmov = ipe.qtdent AND com.filfor = ped.filfor AND com.codfor = ped.codfor
                            AND (ico.filmat, ico.codmat, ico.codcor, ico.codtam) = (ipe.filmat, ipe.codmat, ipe.codcor, ipe.codtam)
                            AND com.datcmp >= date_trunc('day', ped.datped))::text, 'sem compra')
          FROM tt_ipe ipe
          JOIN tt_ped ped ON ped.codfil = ipe.codfil AND ped.numped = ipe.numped
          LEFT JOIN tt_ico ico ON ico.codfil = ipe.filico AND ico.sequen = ipe.seqico AND ico.numite = ipe.numico
          LEFT JOIN tt_com com ON com.codfil = ico.codfil AND com.sequen = ico.sequen
         WHERE ped.codfor <> '     0' AND (COALESCE(ipe.qtdent, 0) > 0 OR ipe.filico IS NOT NULL OR ped.flgest = 'E')
         ORDER BY ipe.numped, ipe.numite)"_s),
              (QStringList{u"31/1 E 10 true"_s, u"31/2 E 10 true"_s, u"31/3 E 10 true"_s}));
    // the headers and instalments
    EXPECT_EQ(dbtest::Coluna(G(), uR"(
        SELECT trim(ped.numped) || ' ' || ped.flgest || ' ' || (ped.vlrtot = (SELECT sum(vlrite) FROM tt_ipe i
               WHERE i.codfil = ped.codfil AND i.numped = ped.numped))::text || ' ' || (ped.vlrliq = (SELECT sum(vlrpar)
               FROM tt_cpe c WHERE c.codfil = ped.codfil AND c.numped = ped.numped))::text
          FROM tt_ped ped WHERE ped.codfor <> '     0' ORDER BY ped.numped)"_s),
              (QStringList{u"15 A true true"_s, u"16 2 true true"_s, u"17 C true true"_s, u"31 E true true"_s,
                           u"32 0 true true"_s, u"611 A true true"_s}));
}

TEST_F(DemoEstoquePrecos, StockEntriesInventoriesAndCollectors)
{
    // reasons of each sign, one of them only for Campinas; entries allowed
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT string_agg(DISTINCT sinlan, '' ORDER BY sinlan) FROM td_lan WHERE lanati = 'T'"_s).toString(), u"*+-"_s);
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT codtab || fillan FROM td_lan WHERE fillan IS NOT NULL"_s), QStringList{u"6002"_s});
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT inclui FROM tt_ied WHERE tabela = 'MOV'"_s).toString(), u"T"_s);
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT apeusu || ':' || COALESCE(mindat::text, '-') || ':' || COALESCE(maxdat::text, '-') FROM tt_usu "
                          "WHERE mindat IS NOT NULL OR maxdat IS NOT NULL ORDER BY apeusu"_s),
              (QStringList{u"GERENTE:30:1"_s, u"VENDEDOR:2:-"_s}));
    // inventories open, applied and cancelled; the applied one's difference posted at cost
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT btrim(sequen) || flgest || (datcri IS NOT NULL) || count_items FROM tt_inv inv CROSS JOIN LATERAL "
                          "(SELECT count(*) AS count_items FROM tt_iin iin WHERE iin.codfil = inv.codfil AND iin.sequen = inv.sequen) c "
                          "ORDER BY sequen"_s),
              (QStringList{u"1Atrue6"_s, u"2Etrue1"_s, u"3Ctrue1"_s}));
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT qtdmov::int || '/' || vlrmov || '/' || tiplan FROM tt_lan WHERE docume = '001/         2'"_s).toString(),
              u"-1/15.80/4"_s);
    EXPECT_GE(dbtest::Numero(G(), u"SELECT last_value FROM sqinv"_s), 3.0);

    // the sample files read by their layouts: codes found (or "?" and the code as staged) and
    // quantities
    EXPECT_EQ(LeituraColetor(G(), 1, u"db/demo/210_coletor_posicoes.txt"_s),
              (QStringList{u"CAM100-PT-P|18"_s, u"CAM100-PT-M|14"_s, u"CAM100-PT-G|10"_s, u"CAM100-PT-G|11"_s,
                           u"BON300|2"_s, u"?2000000000015|1"_s, u"?9990000000000|5"_s}));
    EXPECT_EQ(LeituraColetor(G(), 2, u"db/demo/210_coletor_delimitado.txt"_s),
              (QStringList{u"CAM100-BR-P|20"_s, u"CAM100-BR-M|19"_s, u"CAM100-BR-G|18"_s, u"CAM100-BR-G|1"_s,
                           u"?XYZ-999|4"_s}));
    // the collectors' reference list
    const QString exportacao = dbtest::Valor(G(), u"SELECT out.sqlout FROM tt_out out JOIN tt_cfg cfg ON cfg.codexp_coletor = out.codexp "
                                          "WHERE out.codtab = 'REF'"_s).toString();
    ASSERT_FALSE(exportacao.isEmpty());
    const QStringList refs = dbtest::Coluna(G(), exportacao);
    EXPECT_EQ(refs.size(), dbtest::Numero(G(), u"SELECT count(*) FROM tt_ean"_s));
    for (const QString &r : refs)
        EXPECT_EQ(r.trimmed().size(), 13) << r.toStdString();
}

TEST_F(DemoEstoquePrecos, PriceFormationRowsAndQueuedSupplierTaxes)
{
    // the formation from the purchases: one row per purchase item and price table
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tv_fpv"_s),
              dbtest::Numero(G(), u"SELECT count(*) * 2 FROM tw_fpv WHERE sequen IS NOT NULL"_s));
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tv_fpv_sim"_s),
              dbtest::Numero(G(), u"SELECT count(*) * 2 FROM tw_fpv WHERE sequen IS NULL"_s));
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tv_fpv"_s), 0.0);
    // the T-shirts' last purchase, table by table, with their psychological price
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT docume || ':' || despre || ':' || perluc::int || ':' || COALESCE(PRECOPSICOLOGICO(precal)::text, '-') "
                          "FROM tv_fpv WHERE refpro = 'CAM100-PT-M' AND gra_seqcom = sequen AND gra_itecom = numite ORDER BY codpre"_s),
              (QStringList{u"NF 1/1561:VAREJO:30:54.90"_s, u"NF 1/1561:ATACADO:20:54.90"_s}));
    // the simulation is on, the taxes of every item of the two suppliers simulated, and the
    // changes made queued for the recalculation
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT fpv_preco_simulado || pre_psi_utiliza || filcmp FROM tt_cfg"_s).toString(), u"TT001"_s);
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ifc"_s),
              dbtest::Numero(G(), u"SELECT count(*) FROM tt_gra WHERE codmat IN ('    1', '    2')"_s));
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT DISTINCT origem FROM tm_ifc WHERE flgest = 'N' ORDER BY 1"_s),
              (QStringList{u"CFG"_s, u"CLI"_s, u"DFIL"_s, u"DFRE"_s, u"DRGC"_s, u"GRA"_s, u"IFO"_s, u"PRO"_s, u"PXF"_s}));
}

TEST_F(DemoEstoquePrecos, NcmCharacteristicsSuggestionsAndProductLists)
{
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ncm WHERE nivncm IS DISTINCT FROM length(codncm)"_s), 0.0);
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT DISTINCT nivncm FROM tt_ncm ORDER BY 1"_s), (QStringList{u"2"_s, u"4"_s, u"6"_s, u"8"_s}));
    // every product of the store has its NCM code registered
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_pro pro WHERE pro.codncm IS NOT NULL "
                          "AND NOT EXISTS (SELECT 1 FROM tt_ncm ncm WHERE ncm.codncm = pro.codncm)"_s),
              0.0);
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT codces FROM tt_pro WHERE codmat = '   10'"_s).toString(), u"2002000"_s);
    // characteristics of every type, in trees read through the tree query
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT string_agg(DISTINCT tipcrt, '' ORDER BY tipcrt) FROM td_crt"_s).toString(), u"CDLNST"_s);
    DefineTipoBanco(1);
    const QString arvore = SQLArvore(u"desdet"_s, u"td_det"_s, u"to_char(codtab)"_s, u"paidet"_s, QString(), true);
    DefineTipoBanco(0);
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT nivel || ':' || desdet FROM ("_s + arvore + u") t ORDER BY ordem"_s),
              (QStringList{u"1:TECIDO"_s, u"2:CUIDADOS"_s, u"1:MEDIDAS"_s}));
    // suggestion rules of each kind, and the summary generated from them
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT CASE WHEN corcxg IS NULL THEN CASE WHEN filcxg IS NULL THEN '0' ELSE '1' END ELSE '2' END "
                          "FROM tt_cxg GROUP BY 1 ORDER BY 1"_s),
              (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM (SELECT * FROM tr_cxg EXCEPT SELECT * FROM tv_cxg "
                          "UNION ALL SELECT * FROM tv_cxg EXCEPT SELECT * FROM tr_cxg) d"_s),
              0.0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_cxg"_s), 0.0);
    // the deactivation reasons the product screen offers, the margins of the branch's state
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT DESINA FROM TD_INA WHERE INAATI = 'T' AND USOINA IN ('Q','P') ORDER BY DESINA"_s),
              (QStringList{u"FORA DE LINHA"_s, u"SUBSTITUÍDO POR OUTRO PRODUTO"_s}));
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT SBT.CODMAR || ':' || SBT.MARGEM FROM TV_SBT SBT JOIN TD_FIL FIL ON FIL.UFLOJA = SBT.ESTADO "
                          "JOIN TT_IDF IDF ON IDF.CODLOJ = FIL.CODFIL ORDER BY SBT.CODMAR"_s),
              (QStringList{u"0:30.0000"_s, u"1:40.0000"_s, u"2:56.8700"_s}));
}
