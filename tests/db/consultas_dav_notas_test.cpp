// What the DAV print, the sale-document maintenance and the manifest searches read, against the
// real server: the files run again over themselves, the grade-item views carry every column
// the screens read, the sale views, the joins the screens make over the new tables, and the
// domain texts of the coded columns.
#include "dbtest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>


namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own suite and loads
// the shop's rows again. The tests count on that: they insert the same fixed keys (sale 1 of
// branch 001, city 4106902, DAV 00000001) without clearing what another test wrote.
class ConsultasDavNotas : public ::testing::Test {
protected:
    // The suite has to exist before the shop's rows are loaded, and both before a test body runs,
    // since the bodies update products, grade items and branches that they do not insert
    // themselves.
    void SetUp() override
    {
        // Every test hands over the same suite name, so two of these suites must not be alive at
        // once; TearDown releases one before the next SetUp makes another.
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("consultas_dav_notas"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
    }
    // Destroys the suite here and not with the fixture object; from then on a reference obtained
    // from G() is no longer valid.
    void TearDown() override { suite_.reset(); }

    // The suite's own connection, lent by reference: do not close or keep it. It dereferences
    // suite_, so it can be called only between SetUp and TearDown.
    Connection &G() { return suite_->Geral(); }

    // The column names of a view or table, in their order.
    QStringList Colunas(const QString &tabela)
    {
        // The name is bound as a value and compared with the catalog, where PostgreSQL keeps
        // unquoted names in lower case: pass "tv_ipr", not "TV_IPR". An unknown name gives an
        // empty list and no error. The cast to text turns the catalog's own identifier type into a
        // plain string.
        return dbtest::Coluna(G(), QStringLiteral("SELECT column_name::text FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND table_name = :t ORDER BY ordinal_position"),
                      {{QStringLiteral("t"), tabela}});
    }

    // Held by pointer because it is created in SetUp, once the fixture object already exists, and
    // released in TearDown. It is null outside those two calls.
    std::unique_ptr<DatabaseSuite> suite_;
};

} // namespace

// The files run again over a database that holds their objects: nothing is created twice,
// nothing is lost.
TEST_F(ConsultasDavNotas, FilesRunAgainOverThemselves)
{
    // Rows for the second run to put at risk: a city, one financial entry, and a branch with
    // values in the columns razsoc and codcid. They are read back at the end of the test, because
    // the counts taken below would not show a value that was lost.
    suite_->Exec(QStringLiteral(
        "INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (4106902, 'CURITIBA', 'PR', '4106902');"
        "INSERT INTO tr_fin (origem, codfil, sequen, vlrlan) VALUES ('REC', '001', '         1', 10);"
        "UPDATE td_fil SET razsoc = 'LOJA MATRIZ LTDA', codcid = 4106902 WHERE codfil = '001'"));
    // One text of four counts joined by "/": columns of the listed tables and views, indexes of
    // the schema, domain rows, and functions of the schema. A second index under another name, a
    // repeated domain row or a dropped column changes a number. Since these are counts, an object
    // replaced by one of the same shape leaves the text as it was, which is what a rerun may do.
    const QString marca = QStringLiteral(
        "SELECT (SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "        AND table_name IN ('td_end','td_amb','td_ocu','tt_mun','td_fil','tt_tpr','tt_ipe','tt_vei','td_sit','tt_wor',"
        "                           'tt_spc','tt_con','tt_aut','tt_chr','tt_ope','tt_oip','tt_vxp','tt_sav','tt_eqp','tt_dou',"
        "                           'tt_rct','tt_iti','tt_graxsc','tv_ven','tv_ind_cli','tv_ope','tv_sav','tv_ipr','tv_ipr_fast',"
        "                           'tt_cta','tr_fin','tl_fin','tv_rfin_rec')) "
        "|| '/' || (SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema()) "
        "|| '/' || (SELECT count(*) FROM tt_dom) || '/' || (SELECT count(*) FROM pg_proc WHERE pronamespace = "
        "           (SELECT oid FROM pg_namespace WHERE nspname = current_schema()))");
    // Taken after the rows above are written and before any file runs again, so that the files
    // alone can account for a difference.
    const QString antes = dbtest::Valor(G(), marca).toString();
    suite_->Exec(QStringLiteral("SET client_min_messages = warning"));   // "already exists, skipping"
    // The schema files go first, then the functions, then the domain rows. The relative path also
    // serves as the message when a check in the loop fails.
    for (const char *arquivo : {"db/schema/165_consultas_dav_notas.sql", "db/schema/166_lancamentos_financeiros.sql",
                                "db/functions/165_rotinas_notas.sql", "db/functions/165_rotinas_financeiro.sql",
                                "db/base/165_dominios_notas.sql"}) {
        // Kept in a variable that can be changed, because the view definitions are cut out before
        // it runs. PostgreSQL lets CREATE OR REPLACE VIEW add columns but not take them away, so
        // an older, narrower definition run over the present view would raise an error. The
        // pattern stops at the first semicolon, so a semicolon inside the view's text would leave
        // its tail behind.
        QString sql = dbtest::LerArquivo(QString::fromUtf8(arquivo));
        // An empty text would run without error and leave the counts equal, so the test would pass
        // without having run the file. The assertion ends the test instead.
        ASSERT_FALSE(sql.isEmpty()) << arquivo;
        // the grade items' views are defined again, with more columns, by later files
        // (db/schema/215, 300): the file's own older definitions are not run over them
        sql.remove(QRegularExpression(QStringLiteral("CREATE OR REPLACE VIEW tv_ipr(_fast)? AS[^;]*;")));
        // An expectation, not an assertion: a file that throws is reported by its path and the
        // remaining ones still run.
        EXPECT_NO_THROW(suite_->Exec(sql)) << arquivo;
    }
    // The same query as before the loop, compared as text; on a failure the position between the
    // slashes tells which of the four counts moved.
    EXPECT_EQ(dbtest::Valor(G(), marca).toString(), antes);
    // The inner join keeps only branches whose codcid finds a city, so the single row expected is
    // branch 001. It proves that both columns kept their values and the city its code: the first
    // two characters of 4106902 are 41.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT fil.razsoc || '|' || mun.nomcid || '|' || left(mun.codibg, 2) FROM td_fil fil "
                                         "JOIN tt_mun mun ON mun.codigo = fil.codcid")),
              QStringList{QStringLiteral("LOJA MATRIZ LTDA|CURITIBA|41")});
    // Still exactly one entry: zero would mean the table was made anew, two that the row was
    // written again.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tr_fin")), 1.0);
}

// Both grade-item views offer the same columns, among them every one the picking, volume,
// assembly, label, DAV print and sale-document screens read, with the product's picture,
// division, NCM and brand line.
TEST_F(ConsultasDavNotas, GradeItemViewsCarryTheColumnsTheScreensRead)
{
    // The list read from tv_ipr serves twice: as the measure for tv_ipr_fast, and for the search
    // of each needed column by name.
    const QStringList ipr = Colunas(QStringLiteral("tv_ipr"));
    // Compares names and positions, so a column added to one view must be added to the other at
    // the same place. Two views that did not exist would also be equal, both lists being empty;
    // the loop that follows catches that case.
    EXPECT_EQ(Colunas(QStringLiteral("tv_ipr_fast")), ipr);
    for (const char *coluna :
         {"filmat", "codmat", "codcor", "codtam", "refpro", "refbas", "desmat", "espmat", "itediv", "itesub", "nomdiv",
          "nomsub", "coddiv", "codsub", "nomimg", "locali", "tippro", "filmar", "codmar", "nompro", "meduni", "codncm",
          "marca", "signat", "fatcon", "etique", "depart", "class1", "class2", "class3", "class4", "orddiv", "ordsub",
          "itemar", "tipmar", "pesliq", "pesbru", "observ", "desecf", "unidad", "precov", "codsal", "qtdmul"})
        EXPECT_TRUE(ipr.contains(QString::fromUtf8(coluna))) << coluna;

    // T-shirts: their own picture and a brand line; caps: the picture of their picture group;
    // the kit: a blank picture of its own, so its department's; socks: no picture anywhere
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_mar (filmar, codmar, itemar, desmar) VALUES ('001', '     1', 1, 'BASICOS'), ('001', '     1', 2, 'PREMIUM');
INSERT INTO td_img (codtab, desimg, nomimg) VALUES (1, 'BONES', 'bones.png'), (2, 'VAZIA', ' ');
INSERT INTO td_dep (codtab, desdep, imgdep) VALUES (1, 'KITS', 'kits.png'), (2, 'MEIAS', NULL);
UPDATE tt_pro SET nomimg = 'camiseta.jpg', codncm = '61091000', filmar = '001', codmar = '     1', itemar = 2, depart = 1
 WHERE codmat = '  174';
UPDATE tt_pro SET codimg = 1, depart = 1 WHERE codmat = '  175';
UPDATE tt_pro SET nomimg = '  ', codimg = 2, depart = 1, filmar = '001', codmar = '     1', itemar = 9 WHERE codmat = '  176';
UPDATE tt_pro SET depart = 2, codncm = '61159500' WHERE codmat = '  177';
UPDATE tt_gra SET unidad = 'PC', pesbru = 0.25 WHERE codmat = '  174' AND codcor = 1 AND codtam = 12;
)SQL"));
    // Joins the columns into one text per row. In SQL a null operand makes the whole concatenation
    // null, so the columns that may be empty become "-" first. refpro, coddiv and nompro are not
    // wrapped: a null in one of them would spoil its row and fail the comparison.
    const QString colunas = QStringLiteral(
        "refpro || '|' || coddiv || '|' || COALESCE(nomimg, '-') || '|' || COALESCE(codncm, '-') || '|' "
        "|| COALESCE(marca, '-') || '|' || nompro || '|' || COALESCE(meduni, '-') || '|' || COALESCE(pesbru::text, '-')");
    // In order of refpro. The cap has department 1, whose picture is kits.png, yet shows
    // bones.png: the picture group comes before the department. The kit's own name and that of its
    // group 2 are both blanks, so they count as missing and the department's is used. Only colour
    // 1, size 12 was given a unit and a weight, hence PC and 0.2500 on CAM-PT-M alone. The kit
    // stays in the list although its brand line finds nothing.
    const QStringList esperado{
        "BON|2|bones.png|-|-|BONE|-|-",
        "CAM-BR-M|1|camiseta.jpg|61091000|PREMIUM|CAMISETA|-|-",
        "CAM-BR-P|1|camiseta.jpg|61091000|PREMIUM|CAMISETA|-|-",
        "CAM-PT-M|1|camiseta.jpg|61091000|PREMIUM|CAMISETA|PC|0.2500",
        "CAM-PT-P|1|camiseta.jpg|61091000|PREMIUM|CAMISETA|-|-",
        "KIT|2|kits.png|-|-|KIT|-|-",      // brand line 9 does not exist
        "MEI-CX|2|-|61159500|-|MEIA|-|-",
        "MEI-UN|2|-|61159500|-|MEIA|-|-",
    };
    // Both views must give the same rows, not just the same columns. A view's name cannot be a
    // bound parameter, so it is put into the text; it comes from the fixed list here.
    for (const char *visao : {"tv_ipr", "tv_ipr_fast"})
        EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT %1 FROM %2 ORDER BY refpro").arg(colunas, QString::fromUtf8(visao))), esperado)
            << visao;
}

// The sale views: the document as users name it, a customer's indicators, the card operations
// and the additional services of the DAV items that were sold.
TEST_F(ConsultasDavNotas, SaleViews)
{
    // Customer 7 has four sales. Indicator 20 is on sales 1 and 2, so it counts 2, with the later
    // date, 8 March. Indicator 21 is on sales 3 and 4, but sale 3 has state 'C': the count is 1
    // and the date 2 March. If sale 3 counted, the result would be 2 and 9 March, so its late date
    // makes the difference visible in both columns.
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES
  ('001', '     7', 'MARIA', 'SILVA'), ('001', '    20', 'JOAO INDICA', 'JI'), ('002', '    21', 'ANA INDICA', 'AI');
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli, filgui, codgui, dathor, flgest) VALUES
  ('001', '         1', '001', '1 ', '   123', '001', '     7', '001', '    20', '2024-03-01 10:00', 'A'),
  ('001', '         2', NULL, 'CC', '     5', '001', '     7', '001', '    20', '2024-03-08 10:00', 'Q'),
  ('001', '         3', NULL, NULL, NULL, '001', '     7', '002', '    21', '2024-03-09 10:00', 'C'),
  ('002', '         4', '003', '2 ', '     9', '001', '     7', '002', '    21', '2024-03-02 10:00', 'A'),
  ('002', '         5', '003', '2 ', '    10', '001', '    20', NULL, NULL, '2024-03-03 10:00', 'A');
)SQL"));
    // The document is numecf, "/", the series, "-" and the number, with the padding trimmed:
    // '001', '1 ' and '   123' give 001/1-123. Without numecf the text starts at the slash, as in
    // /CC-5. Sale 3 has none of the three and its document is null, shown here as <null> so that
    // the row does not vanish into a null text.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT codfil || sequen || ' ' || COALESCE(docume, '<null>') || ' ' || codcli "
                                         "FROM tv_ven ORDER BY codfil, sequen")),
              (QStringList{"001         1 001/1-123      7", "001         2 /CC-5      7", "001         3 <null>      7",
                           "002         4 003/2-9      7", "002         5 003/2-10     20"}));
    // the cancelled sale does not count
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT filgui || codgui || ' ' || nomgui || ' ' || datind || ' ' || qtdind "
                                         "FROM tv_ind_cli WHERE filcli = '001' AND codcli = '     7' ORDER BY filgui, codgui")),
              (QStringList{"001    20 JOAO INDICA 2024-03-08 10:00:00 2", "002    21 ANA INDICA 2024-03-02 10:00:00 1"}));
    // Customer 20 indicates others and also buys, in sale 5, but that sale names no indicator. It
    // must therefore give no row, not one with an empty indicator.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tv_ind_cli WHERE codcli = '    20'")), 0.0);

    // card operations received for sale 1, as the operations tab selects them
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_ope (codfil, sequen, numecf, trn_id, cupfis, numite, vlrope, datope, tipope, docume, filcli, codcli, filrec, seqrec) VALUES
  ('001', '         1', '001', 'T100', '   123', 1, 150.00, '2024-03-01 10:01', 'CREDITO', '{\rtf1 VIA CLIENTE}', '001', '     7', '001', '         1'),
  ('001', '         2', '001', 'T101', '   124', 1, 80.00, '2024-03-01 11:00', 'DEBITO', NULL, '001', '     7', '001', '         9');
)SQL"));
    // The inner query finds the operations by the sale they were received for (filrec, seqrec),
    // and the outer one reads their rows from the view by branch, numecf and trn_id. T101 shares
    // the branch, the numecf and the customer with T100 but was received for sale 9, so only that
    // link keeps it out. Rtf2txt must leave just the words of the receipt, without the RTF marks.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT ope.trn_id || ' ' || ope.vlrope || ' ' || Rtf2txt(ope.docume) || ' ' || cli.nomcli "
                  "FROM tv_ope ope JOIN tt_cli cli ON cli.filcli = ope.filcli AND cli.codcli = ope.codcli "
                  "WHERE ope.codfil = '001' AND ope.numecf = '001' AND (ope.codfil, ope.numecf, ope.trn_id) IN "
                  "(SELECT codfil, numecf, trn_id FROM tt_ope WHERE filrec = '001' AND seqrec = '         1') "
                  "ORDER BY ope.datope, ope.numite")),
              QStringList{QStringLiteral("T100 150.00 VIA CLIENTE MARIA")});

    // DAV 1: item 1 sold as item 2 of sale 1 with a guarantee, item 2 not sold yet
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO td_sad (codtab, dessad) VALUES (1, 'GARANTIA ESTENDIDA');
INSERT INTO tt_orc (codfil, tipped, numped, flgest) VALUES ('001', 'O', '00000001', 'E');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, filive, seqive, numive) VALUES
  ('001', 'O', '00000001', 1, '001', '  174', 1, 12, 1, '001', '         1', 2),
  ('001', 'O', '00000001', 2, '001', '  175', 100, 100, 1, NULL, NULL, NULL);
INSERT INTO tt_sav (codfil, sequen, filped, tipped, numped, numite, codsad, valsad, numser, tipval, valida) VALUES
  ('001', '         1', '001', 'O', '00000001', 1, 1, 49.90, 'SN123', 2, 12),
  ('001', '         2', '001', 'O', '00000001', 2, 1, 19.90, NULL, 1, 90);
)SQL"));
    // The link runs from the service to its DAV item and from there to the sale item in filive,
    // seqive and numive. DAV item 1 became sale item 2, with different numbers on purpose: reading
    // the DAV's number in place of the sale's would show 1/1, not 1/2. The service of DAV item 2,
    // which has no sale, must not appear.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT ven_codfil || ven_sequen || '/' || ven_numite || ' ' || dessad || ' ' || valsad "
                                         "|| ' ' || numser FROM tv_sav WHERE ven_codfil = '001' AND ven_sequen = '         1'")),
              QStringList{QStringLiteral("001         1/2 GARANTIA ESTENDIDA 49.90 SN123")});
}

// The joins the screens make over the new tables find their rows: a box's weight through its
// grade item, an item's import declaration with its kind, the authorisations of a sale and of
// its DAV, the active vehicles with their type and colour, an address with its type and city, a
// cheque's state, the sale's vehicle, a doctor's registration.
TEST_F(ConsultasDavNotas, TheScreensJoinsFindTheirRows)
{
    // Beside each row to be found there are near misses. Of the three box rows, number 2 has kind
    // 'I' and number 3 is not in use, and they point to other products, so a lost condition shows
    // other weights or more rows. The second vehicle differs in veiati and also starts with "AB".
    // One authorisation names the sale, the other only the DAV. Keys are text padded with blanks
    // on the left, and the joins compare them as they are: the blanks must match in every table.
    suite_->Exec(QStringLiteral(R"SQL(
UPDATE tt_gra SET pesbru = 7.5, pesliq = 7 WHERE codmat = '  176';
INSERT INTO tt_tin (codfil, sequen, filmat, codmat, codcor, codtam, desmat) VALUES ('001', '         1', '001', '  176', 100, 100, 'CESTA');
INSERT INTO tt_iti (codfil, sequen, numite, tipiti, flgati) VALUES
  ('001', '         1', 1, 'B', 'T'), ('001', '         1', 2, 'I', 'T'), ('001', '         1', 3, 'B', 'F');
INSERT INTO tt_graxsc (filiti, seqiti, numiti, filmat, codmat, codcor, codtam) VALUES
  ('001', '         1', 1, '001', '  176', 100, 100), ('001', '         1', 2, '001', '  175', 100, 100),
  ('001', '         1', 3, '001', '  174', 1, 11);
INSERT INTO tt_bsc (filped, tipped, numped, iteped, filtin, seqtin) VALUES ('001', 'O', '00000001', 1, '001', '         1');

INSERT INTO tt_oip (codfil, sequen, docimp, datope, tipdoc) VALUES ('001', '         1', '2400012345', '2024-02-10', '0');
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli) VALUES ('001', '         1', '001', '1 ', '   123', '001', '     1');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, filoip, seqoip) VALUES
  ('001', '         1', 1, '001', '  175', 100, 100, 1, '001', '         1');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, filive, seqive, numive, fildou, seqdou) VALUES
  ('001', 'O', '00000001', 1, '001', '  175', 100, 100, 1, '001', '         1', 1, '001', '         1');
INSERT INTO tt_usu (filusu, codusu, apeusu) VALUES ('001', '    41', 'GERENTE');
INSERT INTO tt_aut (codfil, sequen, tipaut, filusu, codusu, datope, comple, seqven) VALUES
  ('001', '         1', 1, '001', '    41', '2024-03-01 10:00', 'DESCONTO ACIMA DO LIMITE', '         1');
INSERT INTO tt_aut (codfil, sequen, tipaut, filusu, codusu, datope, comple, tipped, numped) VALUES
  ('001', '         2', 2, '001', '    41', '2024-02-28 16:00', 'PRAZO ESPECIAL', 'O', '00000001');

INSERT INTO td_vtp (codtab, desvtp) VALUES (1, 'CAMINHAO');
INSERT INTO td_vcr (codtab, descor) VALUES (1, 'BRANCO');
INSERT INTO td_est (estado, nomest) VALUES ('PR', 'PARANA');
INSERT INTO tt_vei (filcli, codcli, placas, modvei, marvei, anovei, sigest, codtip, codcor, veiati) VALUES
  ('001', '     1', 'ABC1234', 'ACCELO', 'MERCEDES', 2019, 'PR', 1, 1, 'T'),
  ('001', '     1', 'ABD9999', 'CARGO', 'FORD', 2010, 'PR', 1, 1, 'F');

INSERT INTO td_end (codtab, desend) VALUES (1, 'RESIDENCIAL');
INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (4106902, 'CURITIBA', 'PR', '4106902');
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, nomcid, sigest) VALUES
  ('001', '     1', '001', 1, 1, 'RUA XV', 'CURITIBA', 'PR');

INSERT INTO tt_chr (codfil, sequen, flgest, numche, vlrche, pagame) VALUES ('001', '         1', 'C', '000123', 150.00, '2024-03-10');
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, filrec, seqche) VALUES ('001', '         1', ' 1', ' ', 150, '001', '         1');
INSERT INTO tt_vxp (codfil, sequen, placas, qtd_km) VALUES ('001', '         1', 'ABC1234', 45210);
INSERT INTO tt_dou (codfil, sequen, nomdou, numcrm, estcrm) VALUES ('001', '         1', 'DR. PAULO', '12345', 'PR');
)SQL"));
    // One entry for each join: its query and the rows it must give. To add a join, add an entry
    // here and its rows to the script above, taking care that they do not enter the results of the
    // other queries, several of which read a whole table.
    struct Caso {
        // Used only as the message of a failed comparison, to tell which entry it was.
        const char *o_que;
        // Each query builds one text from its columns, so that a row can be compared as a single
        // string.
        const char *sql;
        // Compared in order. Only the authorisations give two rows, and that query sorts by
        // datope: the DAV's, of 28 February, comes before the sale's, of 1 March, although it was
        // inserted after it. The other queries expect one row and need no sorting.
        QStringList esperado;
    } const casos[] = {
        {"the box's weights through its row 'B' in use",
         "SELECT gra.pesbru || '/' || gra.pesliq FROM tt_bsc bsc JOIN tt_iti iti ON iti.codfil = bsc.filtin AND iti.sequen = bsc.seqtin "
         "AND iti.tipiti = 'B' AND iti.flgati = 'T' JOIN tt_graxsc gxs ON gxs.filiti = iti.codfil AND gxs.seqiti = iti.sequen "
         "AND gxs.numiti = iti.numite JOIN tt_gra gra ON gra.filmat = gxs.filmat AND gra.codmat = gxs.codmat "
         "AND gra.codcor = gxs.codcor AND gra.codtam = gxs.codtam WHERE bsc.filped = '001' AND bsc.numped = '00000001' AND bsc.iteped = 1",
         {"7.5000/7.0000"}},
        {"the import declaration of a sale item",
         "SELECT CAST(oip.docimp || ' - ' || to_char(oip.datope, 'DD/MM/YYYY') || ' - ' || dom.codchr || '-' || dom.desdom AS VARCHAR(60)) "
         "FROM tt_ive ive JOIN tt_oip oip ON oip.codfil = ive.filoip AND oip.sequen = ive.seqoip "
         "LEFT JOIN tt_dom dom ON dom.codarq = 'OIP' AND dom.nomcpo = 'TIPDOC' AND dom.codchr = oip.tipdoc",
         {"2400012345 - 10/02/2024 - 0-Declaração de Importação"}},
        {"the authorisations of the sale and of its DAV",
         "SELECT aut.comple || ' ' || usu.apeusu FROM tt_aut aut JOIN tt_usu usu ON usu.filusu = aut.filusu AND usu.codusu = aut.codusu "
         "WHERE (aut.codfil = '001' AND aut.seqven = '         1') OR EXISTS (SELECT 1 FROM tt_ior ior WHERE ior.filive = '001' "
         "AND ior.seqive = '         1' AND aut.codfil = ior.codfil AND aut.tipped = ior.tipped AND aut.numped = ior.numped) "
         "ORDER BY aut.datope",
         {"PRAZO ESPECIAL GERENTE", "DESCONTO ACIMA DO LIMITE GERENTE"}},
        {"the active vehicles with type, colour and state",
         "SELECT vei.placas || ' ' || vtp.desvtp || ' ' || vcr.descor || ' ' || vei.marvei || ' ' || vei.modvei || ' ' || vei.anovei "
         "|| ' ' || est.nomest FROM tt_vei vei JOIN td_vtp vtp ON vtp.codtab = vei.codtip JOIN td_vcr vcr ON vcr.codtab = vei.codcor "
         "LEFT JOIN td_est est ON est.estado = vei.sigest WHERE vei.veiati = 'T' AND vei.placas LIKE 'AB%'",
         {"ABC1234 CAMINHAO BRANCO MERCEDES ACCELO 2019 PARANA"}},
        {"an address with its type",
         "SELECT dend.desend || ' ' || ende.endere FROM tt_end ende LEFT JOIN td_end dend ON dend.codtab = ende.tipend",
         {"RESIDENCIAL RUA XV"}},
        {"the paid cheque of an instalment, with its state's text",
         "SELECT rec.numpar || ' ' || chr.numche || ' ' || dom.desdom || ' ' || CASE WHEN chr.flgest IN ('B', 'C') "
         "THEN to_char(chr.pagame, 'DD/MM/YYYY') END FROM tt_rec rec JOIN tt_chr chr ON chr.codfil = rec.filrec "
         "AND chr.sequen = rec.seqche LEFT JOIN tt_dom dom ON dom.codarq = 'CHR' AND dom.nomcpo = 'FLGEST' AND dom.codchr = chr.flgest",
         {" 1 000123 Compensado 10/03/2024"}},
        {"the sale's vehicle",
         "SELECT vxp.placas || ' ' || vxp.qtd_km FROM tt_ven ven LEFT JOIN tt_vxp vxp ON vxp.codfil = ven.codfil AND vxp.sequen = ven.sequen",
         {"ABC1234 45210"}},
        {"the doctor's registration of a DAV item",
         "SELECT dou.numcrm || CASE WHEN COALESCE(dou.estcrm, '0') <> '0' THEN '-' || dou.estcrm ELSE '' END FROM tt_ior ior "
         "LEFT JOIN tt_dou dou ON dou.codfil = ior.fildou AND dou.sequen = ior.seqdou",
         {"12345-PR"}},
    };
    // A LEFT JOIN that finds nothing still fails here: the column it should bring is null, and so
    // is the whole text joined with it. For the cheque, the state 'C' is one of the two that show
    // the date; another state would make the CASE null and the text with it. The doctor's number
    // gets "-PR" because the state is filled in; with null or '0' it would stand alone.
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Coluna(G(), QString::fromUtf8(c.sql)), c.esperado) << c.o_que;
}

// The coded columns the screens show have their texts, each code once, and the lists that
// show code and text in 30 characters show them whole.
TEST_F(ConsultasDavNotas, DomainTextsOfTheCodedColumns)
{
    // One entry for each coded column; the first two fields are the key its texts have in tt_dom
    // (codarq and nomcpo).
    struct Caso {
        const char *arquivo;
        const char *campo;
        // Must be the complete set: a code added to the domain has to be added here too, at its
        // place in text order and with a single blank between codes.
        const char *codigos;   // the codes, in order
    } const casos[] = {
        {"IVO", "FLGEST", "A C D E F N O P"},
        {"ROM", "FLGEST", "A C E F"},
        {"VEN", "FLGNFE", "0 1 2 3 4 5"},
        {"IVE", "ICMTIP", "0 1 2 3 4"},
        {"IVE", "VINCUL", "F T"},
        {"IVE", "SITKIT", "1 2 3"},
        {"IVE", "SITMOV", "C N"},
        {"IVE", "LANEST", "N R S T"},
        {"IVE", "TIPPRO", "0 1 2"},
        {"IVE", "TIP001", "M S"},
        {"IVE", "TRAIMP", "1 10 11 12 13 2 3 4 5 6 7 8 9"},
        {"IVE", "SITIPI", "00 01 02 03 04 05 49 50 51 52 53 54 55 99"},
        {"IOR", "TIPENT", "0 1 2 3 4 5 6 7"},
        {"OIP", "TIPDOC", "0 1"},
        {"CHR", "FLGEST", "A B C D"},
        {"CCC", "STATUS", "A C P"},
    };
    // The codes of a column are gathered into one string, so a code that is missing, extra or
    // present twice ("A A C") makes it differ. The code is codstr when filled and codchr
    // otherwise. They are sorted as text, not as numbers, which is why 10 to 13 of TRAIMP stand
    // between 1 and 2. A column with no texts gives one null row, which does not match either.
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT string_agg(COALESCE(codstr, codchr), ' ' ORDER BY COALESCE(codstr, codchr)) "
                                             "FROM tt_dom WHERE codarq = :a AND nomcpo = :c"),
                         {{QStringLiteral("a"), QString::fromUtf8(c.arquivo)}, {QStringLiteral("c"), QString::fromUtf8(c.campo)}}),
                  QStringList{QString::fromUtf8(c.codigos)})
            << c.arquivo << "/" << c.campo;

    // the texts as the DAV print and the items tab show them
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT desdom FROM tt_dom WHERE codarq = 'IOR' AND nomcpo = 'TIPENT' ORDER BY codchr")),
              (QStringList{"Cliente Leva", "Entrega Direta", "Loja Entrega", "Retira no Depósito", "Em Outra Loja",
                           "Entrega Futura", "Apenas Orçamento", "Venda sob Encomenda"}));
    // Sorted by code, so the place in the list is the code: "Tributado" is 0 and "Isento no
    // Estado" is 4. In the length check that ends the test, the separator takes 3 characters, so a
    // code of two characters leaves 25 for its text; a longer one is listed by name in the
    // failure.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT desdom FROM tt_dom WHERE codarq = 'IVE' AND nomcpo = 'ICMTIP' ORDER BY codchr")),
              (QStringList{"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"}));
    // lists 156 and 158 cut code, " - " and text at 30 characters
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT codarq || '/' || nomcpo || '/' || desdom FROM tt_dom "
                                         "WHERE length(COALESCE(codstr, codchr) || ' - ' || desdom) > 30 "
                                         "AND (codarq, nomcpo) IN (('VEN', 'FLGNFE'), ('IVE', 'TRAIMP'), ('IVE', 'SITIPI'))")),
              QStringList{});
}
