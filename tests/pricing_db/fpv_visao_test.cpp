// The work rows of the price formation as their views give them (tv_fpv_tabelas, and through it
// tv_fpv and tv_fpv_sim), on a small store that has each look-up present and missing: a supplier
// registered and one that is not, a price table without destination branch (the installation's
// branch decides), one with a destination and one whose destination is no branch, a table
// without profit or markup of its own, and an item without grade item. The columns, their types
// and every value the views take from other tables stay as they were.
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The literals are chosen so that the source of a value shows in the result. The first two work
// rows hold 'ANTIGA', 'X', 9 and 9 for colour and size, while tt_div and tt_sub hold AZUL, G, 4
// and 3, so a view that returned the row's own copy would be noticed. Supplier '   799' and branch
// 'V09' are used but never inserted, and item '  702' gets neither a tt_gra nor a tt_pre row.
// Codes are padded on the left to their column width, and a look-up by code depends on those
// blanks.
const QString kLoja = uR"(
INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regtri, tipluc) VALUES ('001', 'LOJA VISAO', 'T', 'SP', 'N', 'R')
ON CONFLICT (codfil) DO UPDATE SET regtri = 'N', tipluc = 'R';
INSERT INTO td_fil (codfil, nomfil, filati, ufloja, regtri, tipluc) VALUES ('V02', 'DESTINO VISAO', 'T', 'RJ', 'S', 'P');
UPDATE tt_idf SET codloj = '001';
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', '   701', 'FORNECEDOR VISAO', 'VISAO');
INSERT INTO tt_tpr (codfil, codpre, despre, fildes, codmoe, varejo, signat) VALUES
  ('001', 71, 'SEM DESTINO', NULL, 'R', 1, 2), ('001', 72, 'DESTINO V02', 'V02', 'R', 0, -1),
  ('001', 73, 'DESTINO SEM FILIAL', 'V09', 'D', 3, 2);
INSERT INTO td_div (codtab, nomdiv) VALUES (71, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES (71, 71, 'AZUL', 'AZUL', 4);
INSERT INTO td_sub (codtab, nomsub) VALUES (71, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES (711, 71, 'G', 'GRANDE', 3, 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (71, 'COR E TAMANHO', 71, 71);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, codgra, depart, class1, codncm, tipmpb, oripro) VALUES
  ('001', '  701', 'CALCA VISAO', 'JEANS', 71, 7, 8, '62034200', 'N', '0'),
  ('001', '  702', 'SEM GRADE', NULL, 71, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, prepsi, mvacom, datfpv, filcom, seqcom, itecom) VALUES
  ('001', '  701', 71, 711, 'VIS701-AG', 'T', 40, TIMESTAMP '2026-10-01 00:00:00', '001', '        91', 1);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, multip, markup, perluc) VALUES
  ('001', 71, '001', '  701', 71, 711, 49.90, 'R', NULL, 45, 30),
  ('001', 72, '001', '  701', 71, 711, 59.90, 'R', 1.1, NULL, NULL),
  ('001', 73, '001', '  701', 71, 711, 69.90, 'D', 1.2, 40, 25);
INSERT INTO tw_fpv (codfil, sequen, codser, numnot, numite, docume, datcmp, filmat, codmat, codcor, codtam,
                    itediv, itesub, orddiv, ordsub, filfor, codfor, nomcli, ultnom, uf_for, cusaqs, perluc,
                    markup, precal, atucus) VALUES
  ('001', '        91', '1 ', '        9', 1, 'NF 1/9', TIMESTAMP '2026-10-01 00:00:00', '001', '  701', 71, 711,
   'ANTIGA', 'X', 9, 9, '001', '   701', 'NOME GUARDADO', 'GUARDADO', 'SP', 16.28, 11, 12, 60, 'T'),
  ('001', NULL, NULL, NULL, NULL, 'CADASTRO', NULL, '001', '  701', 71, 711,
   'ANTIGA', 'X', 9, 9, '001', '   799', 'SEM CADASTRO', 'SEMCAD', 'RJ', 18.50, 21, 22, 62, 'F'),
  ('001', '        92', '1 ', '       10', 1, 'NF 1/10', TIMESTAMP '2026-10-02 00:00:00', '001', '  702', 1, 1,
   NULL, NULL, NULL, NULL, '001', '   701', NULL, NULL, 'SP', 10, 10, 10, 10, 'T');
)"_s;

// Each view's columns with their types, in order.
const QString kColunas = uR"(codfil character(3), sequen character(10), codser character(2), subser character(3), numnot character(9),
numite integer, docume character varying(60), datope timestamp(0) without time zone, datcmp timestamp(0)
without time zone, atu_em timestamp(0) without time zone, observ text, row_num integer, alterado character(1),
filmat character(3), codmat character(5), codcor integer, codtam integer, refpro character varying(20), desmat
character varying(60), espmat character varying(60), itediv character varying(10), itesub character
varying(10), orddiv integer, ordsub integer, filfor character(3), codfor character(6), nomcli character
varying(60), ultnom character varying(60), uf_for character(2), qtdmov numeric(15,4), vlrmov numeric(15,4),
vlruni numeric(15,4), vlrfre numeric(15,4), vlrseg numeric(15,4), ipicom numeric(15,4), icmcom numeric(15,4),
vlrsub numeric(15,4), vlrtot numeric(15,4), descon numeric(15,4), outtax numeric(15,4), vlrliq numeric(15,4),
desite numeric(15,4), ipiite numeric(15,4), icmite numeric(15,4), subite numeric(15,4), freite numeric(15,4),
segite numeric(15,4), taxite numeric(15,4), vlricm numeric(15,4), vlripi numeric(15,4), compis numeric(15,4),
comcof numeric(15,4), vlr_compis numeric(15,4), vlr_comcof numeric(15,4), vlr_piscof numeric(15,4), piscofins
numeric(15,4), icmfre numeric(15,4), alifre numeric(15,4), picfre numeric(15,4), st_fre numeric(15,4), icmsre
numeric(15,4), resicm numeric(15,4), pautaf numeric(15,4), aficus numeric(15,4), acrfin numeric(15,4), cusaqs
numeric(15,4), cusrep numeric(15,4), perdif numeric(15,4), pertot numeric(15,4), venpis numeric(15,4), vencof
numeric(15,4), persoc numeric(15,4), perive numeric(15,4), percom numeric(15,4), perope numeric(15,4),
peropefix numeric(15,4), perenc numeric(15,4), perire numeric(15,4), vlr_venpis numeric(15,4), vlr_vencof
numeric(15,4), vlrsoc numeric(15,4), vlrive numeric(15,4), vlrcom numeric(15,4), vlrope numeric(15,4),
vlropefix numeric(15,4), vlrenc numeric(15,4), vlrire numeric(15,4), cusfin numeric(15,4), parvlr
numeric(15,4), paripi numeric(15,4), paricm numeric(15,4), parsub numeric(15,4), parfre numeric(15,4), partax
numeric(15,4), parseg numeric(15,4), pardes numeric(15,4), par_piscof numeric(15,4), par_venpis numeric(15,4),
par_vencof numeric(15,4), parcts numeric(15,4), parive numeric(15,4), parcom numeric(15,4), parope
numeric(15,4), parire numeric(15,4), paraqs numeric(15,4), perluc numeric, vlrluc numeric(15,4), precal
numeric(15,4), preatu numeric(15,4), difpre numeric(15,4), lucatu numeric(15,4), edperluc numeric(15,4),
edprecal numeric(15,4), markup numeric, markupcal numeric(15,4), vlrmrk numeric(15,4), presug numeric(15,4),
acasug character(1), prepsi character(1), margem numeric(15,4), parmar numeric(15,4), persoc_r numeric(15,4),
perire_r numeric(15,4), aliint numeric(15,4), parali numeric(15,4), vlrpre numeric(15,4), outdes numeric(15,4),
despar numeric(15,4), outras numeric(15,4), parout numeric(15,4), vlrret_ite numeric(15,4), vlrret_uni
numeric(15,4), vlrret_par numeric(15,4), pardesesp numeric(15,4), vlrdesesp numeric(15,4), aliicmagr
numeric(15,4), vlricmagr numeric(15,4), paricmagr numeric(15,4), pisfre numeric(15,4), pfrpis numeric(15,4),
pstfre numeric(15,4), aprbon numeric(15,4), paraprbon numeric(15,4), par_compis numeric(15,4), par_comcof
numeric(15,4), perive_pertot numeric(15,4), ultela numeric(15,4), diaela integer, subtri character(1), atucus
character(1), filpre character(3), codpre integer, precov numeric(15,4), multip numeric, codmoe character(1),
despre character varying(40), varejo integer, tpr_signat integer, depart integer, class1 integer, class2
integer, class3 integer, class4 integer, subfed character(1), codncm character varying(8), tipmpb character(1),
oripro character(1), mvacom numeric(9,4), gra_datfpv timestamp(0) without time zone, gra_filcom character(3),
gra_seqcom character(10), gra_itecom integer, regtri character(1), tipluc character(1))"_s;

// What a row takes from the product, the grade item, its colour and size, the supplier, the
// price table and its branch, beside a few of its own figures.
const QString kValores = uR"(
SELECT format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s',
              docume, sequen, codpre, refpro, desmat, espmat, itediv, itesub, orddiv, ordsub, nomcli, ultnom,
              perluc, markup, preatu, precov, multip, codmoe, despre, varejo, tpr_signat, regtri, tipluc,
              depart, class1, codncm, prepsi, mvacom, gra_datfpv, gra_itecom, cusaqs, atucus)
  FROM %1 ORDER BY docume, codpre
)"_s;

// Gives the first column of each row as text, in the order the query returns them. A caller that
// wants several columns has to join them into one in its SQL, as kValores does with format() and
// the column check with string_agg(), and has to give its own ORDER BY when it compares whole
// lists.
QStringList Linhas(Connection &cn, const QString &sql)
{
    Query q(&cn);
    q.SQL().SetText(sql);
    q.Open();
    QStringList linhas;
    // A query without rows is at its end right after Open, so the loop does not run and the caller
    // gets an empty list, which then fails the comparison instead of passing unnoticed.
    for (; !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

// Both tests share one database, filled once. They only read from it, so they can run in either
// order or alone; a test that changed rows here would alter what the other one sees.
class VisaoFormacaoPreco : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, not before each test, so the
    // INSERTs without ON CONFLICT run a single time on the new database.
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(u"fpv_visao"_s);
        // Branch '001' is written with ON CONFLICT because it may already be there when the script
        // runs. In that case only regtri and tipluc are set, the two branch columns that the
        // expected rows show for table 71.
        suite_->Exec(kLoja);
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        // Cleared so that the static pointer does not keep the address of a deleted object if the
        // suite is set up again in the same process.
        suite_ = nullptr;
    }
    static DatabaseSuite *suite_;
};
// A static data member declared in the class needs this definition outside it to link. It stays
// null until SetUpTestSuite has run.
DatabaseSuite *VisaoFormacaoPreco::suite_ = nullptr;

} // namespace

// Compares names, types and order as one string read from the PostgreSQL catalogue, so a column
// that is added, dropped, moved or given another precision in one of the views makes the test
// fail. A deliberate change to the views' columns has to be repeated in kColunas.
TEST_F(VisaoFormacaoPreco, ColumnsAndTypesOfTheThreeViews)
{
    // The same kColunas serves the three views, so they must also agree with each other column by
    // column.
    for (const char *visao : {"tv_fpv_tabelas", "tv_fpv", "tv_fpv_sim"}) {
        // attnum > 0 leaves out system columns, and ordering by attnum gives the order of
        // declaration. format_type adds the modifier: codfil comes out as "codfil character(3)",
        // while perluc, which has no precision of its own, is plain "perluc numeric". The cast to
        // regclass raises an error when no relation has that name.
        const QStringList colunas = Linhas(suite_->Geral(),
                                           u"SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', '"
                                           " ORDER BY attnum) FROM pg_attribute WHERE attrelid = '%1'::regclass"
                                           " AND attnum > 0"_s.arg(QString::fromLatin1(visao)));
        // An aggregate without GROUP BY returns exactly one row, so another size means the query
        // itself did not work. It has to be an ASSERT because first() on an empty list is not
        // allowed; it also ends the test, leaving the remaining views unchecked.
        ASSERT_EQ(colunas.size(), 1) << visao;
        // kColunas is wrapped for reading, with each line broken where the catalogue text has a
        // space, even inside a type name such as "timestamp(0) without time zone". Turning each
        // newline into one space restores the single line, so a trailing blank or an indent added
        // there would break the match. The replacement works on a copy because replace() changes
        // the string it is called on.
        EXPECT_EQ(colunas.first(), QString(kColunas).replace(u'\n', u' ')) << visao;
    }
}

// format() writes a NULL as nothing, so "CADASTRO||71" is a row without sequen, and "|2|||7|" for
// table 73 is signat 2, no regtri, no tipluc, then depart 7. For profit and markup, table 71 gives
// 30 and 45 to both documents; table 72 has neither, so the purchase shows its own 11 and 12 and
// the registration its 21 and 22. The digits are compared as text too: a missing multiplier reads
// "1", a stored one "1.1000".
TEST_F(VisaoFormacaoPreco, EachPriceTableOfTheItemWithWhatItsLookUpsFind)
{
    // one row per price table of the grade item: the registration's row and the purchase's; the
    // item without grade item has none. A supplier that is not registered keeps the names the
    // row holds; the table's profit and markup, else the row's; the multiplier 1 when the table
    // has none; the regime of the installation's branch, of the destination, or none.
    const QStringList esperadas{
        u"CADASTRO||71|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|SEM CADASTRO|SEMCAD|30.0000|45.0000|49.9000|49.9000|1|R|SEM DESTINO|1|2|N|R|7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|18.5000|F"_s,
        u"CADASTRO||72|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|SEM CADASTRO|SEMCAD|21.0000|22.0000|59.9000|59.9000|1.1000|R|DESTINO V02|0|-1|S|P|7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|18.5000|F"_s,
        u"CADASTRO||73|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|SEM CADASTRO|SEMCAD|25.0000|40.0000|69.9000|69.9000|1.2000|D|DESTINO SEM FILIAL|3|2|||7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|18.5000|F"_s,
        u"NF 1/9|        91|71|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|FORNECEDOR VISAO|VISAO|30.0000|45.0000|49.9000|49.9000|1|R|SEM DESTINO|1|2|N|R|7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|16.2800|T"_s,
        u"NF 1/9|        91|72|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|FORNECEDOR VISAO|VISAO|11.0000|12.0000|59.9000|59.9000|1.1000|R|DESTINO V02|0|-1|S|P|7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|16.2800|T"_s,
        u"NF 1/9|        91|73|VIS701-AG|CALCA VISAO|JEANS|AZUL|G|4|3|FORNECEDOR VISAO|VISAO|25.0000|40.0000|69.9000|69.9000|1.2000|D|DESTINO SEM FILIAL|3|2|||7|8|62034200|T|40.0000|2026-10-01 00:00:00|1|16.2800|T"_s,
    };
    // arg() fills only the %1 after FROM; the %s marks are no place markers for QString and reach
    // the server's format() untouched. Two documents times three price tables give the six rows,
    // and document NF 1/10, for item '  702', must not appear.
    EXPECT_EQ(Linhas(suite_->Geral(), kValores.arg(u"tv_fpv_tabelas"_s)), esperadas);
    // The list is sorted by docume and then codpre, so the three CADASTRO rows come first and
    // mid(3) is the rest, the rows of purchase NF 1/9. A row added to the list shifts these
    // positions.
    EXPECT_EQ(Linhas(suite_->Geral(), kValores.arg(u"tv_fpv"_s)), esperadas.mid(3));
    // The first three are the registration's rows, the ones stored without sequen, numnot or
    // datcmp. Together the two slices cover the whole list without overlap, so each row of
    // tv_fpv_tabelas is expected in exactly one of the other two views.
    EXPECT_EQ(Linhas(suite_->Geral(), kValores.arg(u"tv_fpv_sim"_s)), esperadas.mid(0, 3));
}
